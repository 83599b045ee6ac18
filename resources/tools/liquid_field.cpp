#include "liquid_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace quenbry::resources {
namespace {

// A wandering blob. Its centre is the sum of two circular-ish motions whose frequencies are
// whole numbers of cycles per loop, and its radius breathes the same way; that is what keeps
// the last frame flowing into the first.
struct Blob {
  double x, y;    // resting place, in frame heights from the centre
  double ax, ay;  // first motion: amplitude
  int f1;         //   cycles per loop
  double p1;      //   phase, radians
  double bx, by;  // second motion
  int f2;
  double p2;
  double radius;   // reach of the blob's field, in frame heights
  double breathe;  // relative change of the radius
  int fb;
  double pb;
};

// Most blobs stay inside the middle square, which the orbs crop to a circle; a few drift
// through its sides and fade out there (see kFadeStart).
constexpr std::array<Blob, 11> kBlobs{{
    {0.00, 0.02, 0.16, 0.12, 1, 0.0, 0.05, 0.07, 3, 1.1, 0.34, 0.10, 2, 0.3},
    {-0.12, -0.08, 0.14, 0.18, 1, 2.1, 0.06, 0.04, 2, 0.4, 0.26, 0.14, 3, 1.7},
    {0.14, 0.10, 0.18, 0.10, 2, 4.0, 0.04, 0.06, 3, 2.6, 0.24, 0.12, 1, 0.9},
    {0.05, -0.16, 0.12, 0.10, 1, 5.2, 0.08, 0.05, 2, 3.3, 0.22, 0.16, 2, 2.2},
    {-0.16, 0.15, 0.10, 0.12, 2, 1.3, 0.05, 0.05, 1, 4.4, 0.20, 0.15, 3, 4.0},
    {0.22, -0.06, 0.08, 0.16, 1, 3.0, 0.06, 0.03, 3, 5.5, 0.18, 0.18, 2, 5.1},
    {-0.24, -0.02, 0.10, 0.14, 1, 0.7, 0.04, 0.06, 2, 1.9, 0.17, 0.12, 1, 3.4},
    {0.02, 0.22, 0.20, 0.06, 1, 4.6, 0.05, 0.04, 3, 0.2, 0.15, 0.20, 3, 0.5},
    {-0.55, 0.05, 0.14, 0.16, 1, 2.8, 0.06, 0.05, 2, 4.1, 0.24, 0.12, 2, 2.8},
    {0.58, -0.04, 0.12, 0.18, 1, 5.9, 0.05, 0.06, 3, 0.8, 0.23, 0.14, 1, 1.2},
    {0.38, 0.24, 0.10, 0.10, 2, 3.6, 0.04, 0.05, 1, 2.4, 0.14, 0.18, 2, 4.6},
}};

// The orbs show the middle square of the frame, shrunk with the remaining quota until the
// whole square is inside the sphere; the liquid fades to black before the circle that the
// square holds, so no straight frame edge ever shows through the glass.
constexpr double kFadeStart = 0.38;
constexpr double kFadeEnd = 0.5;

// Surface of the liquid: the field level where the blobs' edges sit.
constexpr double kSurface = 0.42;
constexpr double kSurfaceSoftness = 0.16;

// Ink at a given brightness: from black through ember red and orange to a pale core. The
// other providers tint this with a hue rotation, so the palette stays a single warm hue.
struct Rgb {
  double r, g, b;
};

Rgb ink(double level) {
  constexpr std::array<std::pair<double, Rgb>, 6> stops{{
      {0.00, {0.00, 0.00, 0.00}},
      {0.18, {0.22, 0.03, 0.00}},
      {0.42, {0.75, 0.20, 0.00}},
      {0.65, {1.00, 0.50, 0.04}},
      {0.85, {1.00, 0.74, 0.25}},
      {1.00, {1.00, 0.93, 0.72}},
  }};
  level = std::clamp(level, 0.0, 1.0);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (level <= stops[i].first) {
      const auto& [l0, c0] = stops[i - 1];
      const auto& [l1, c1] = stops[i];
      double t = (level - l0) / (l1 - l0);
      return {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t};
    }
  }
  return stops.back().second;
}

double smoothstep(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

struct PlacedBlob {
  double x, y, inv_r2;
};

std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

std::vector<std::uint8_t> render_liquid_frame(double phase, int width, int height) {
  const double theta = 2 * std::numbers::pi * phase;
  std::array<PlacedBlob, kBlobs.size()> placed{};
  for (std::size_t i = 0; i < kBlobs.size(); ++i) {
    const Blob& b = kBlobs[i];
    double s1 = std::sin(b.f1 * theta + b.p1), c1 = std::cos(b.f1 * theta + b.p1);
    double s2 = std::sin(b.f2 * theta + b.p2), c2 = std::cos(b.f2 * theta + b.p2);
    double r = b.radius * (1 + b.breathe * std::sin(b.fb * theta + b.pb));
    placed[i] = {b.x + b.ax * c1 + b.bx * s2, b.y + b.ay * s1 + b.by * c2, 1 / (r * r)};
  }

  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  const double scale = 1.0 / height;
  // Light from the upper left, slightly in front: a glossy sheen on the bulges.
  const double lx = -0.45, ly = -0.55, lz = 0.70;
  for (int py = 0; py < height; ++py) {
    double v = (py + 0.5 - height * 0.5) * scale;
    for (int px = 0; px < width; ++px) {
      double u = (px + 0.5 - width * 0.5) * scale;
      std::size_t at = (static_cast<std::size_t>(py) * width + px) * 3;
      double fade = 1 - smoothstep(kFadeStart, kFadeEnd, std::sqrt(u * u + v * v));
      if (fade <= 0) {
        rgb[at] = rgb[at + 1] = rgb[at + 2] = 0;
        continue;
      }
      // A compactly supported kernel, so the background is true black and vanishes under
      // screen blending instead of leaving a haze.
      double field = 0, gx = 0, gy = 0;
      for (const PlacedBlob& b : placed) {
        double dx = u - b.x, dy = v - b.y;
        double q = 1 - (dx * dx + dy * dy) * b.inv_r2;
        if (q <= 0) continue;
        double q2 = q * q;
        field += q2 * q;
        double slope = -6 * q2 * b.inv_r2;
        gx += slope * dx;
        gy += slope * dy;
      }
      if (field <= 0) {
        rgb[at] = rgb[at + 1] = rgb[at + 2] = 0;
        continue;
      }
      double body = smoothstep(kSurface - kSurfaceSoftness, kSurface + kSurfaceSoftness, field);
      double reach = std::min(field / kSurface, 1.0);
      double halo = 0.42 * reach * reach;
      double depth = smoothstep(kSurface, kSurface + 1.1, field);
      // Slow ripples inside the liquid, bound to the loop like everything else.
      double ripple = 0.16 * std::sin(9 * u + 2 * theta + 3 * std::sin(6 * v - theta)) *
                      std::sin(7 * v - 3 * theta);
      double level = halo * (1 - body) + body * (0.46 + depth * (0.50 + ripple));

      // Treat the field as a height map; its normal catches the light near the edges.
      double nx = -gx * 0.05, ny = -gy * 0.05, nz = 1.0;
      double inv = 1 / std::sqrt(nx * nx + ny * ny + nz * nz);
      double hx = lx, hy = ly, hz = lz + 1;
      double hinv = 1 / std::sqrt(hx * hx + hy * hy + hz * hz);
      double spec = std::max(0.0, (nx * hx + ny * hy + nz * hz) * inv * hinv);
      double s2 = spec * spec, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
      double sheen = body * s16 * 0.45;

      Rgb c = ink(level);
      rgb[at] = to_byte((c.r + sheen) * fade);
      rgb[at + 1] = to_byte((c.g + sheen * 0.9) * fade);
      rgb[at + 2] = to_byte((c.b + sheen * 0.75) * fade);
    }
  }
  return rgb;
}

}  // namespace quenbry::resources
