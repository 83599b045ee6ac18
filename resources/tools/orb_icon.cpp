#include "orb_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenbry::resources {
namespace {

// Premultiplied colour, so that layers stack with one "over" rule and samples average.
struct Paint {
  double r = 0, g = 0, b = 0, a = 0;
};

Paint solid(double r, double g, double b, double a) { return {r * a, g * a, b * a, a}; }

void over(Paint& dst, const Paint& src) {
  double k = 1 - src.a;
  dst = {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// All sizes below are in units of half the icon, centred, y pointing down.
constexpr double kRingInner = 0.84, kRingOuter = 0.96;
constexpr double kRingSweep = 0.72;  // share of the circle the arc covers, from 12 o'clock
constexpr double kSphere = 0.74;
constexpr double kLiquidLevel = 0.02;

double liquid_surface(double x) { return kLiquidLevel + 0.07 * std::sin(3.4 * x + 0.5); }

// The colour of one point of the icon.
Paint sample(double x, double y, const OrbPalette& p) {
  Paint out;
  double r = std::hypot(x, y);

  // Progress ring: a faint track and a warm arc with round ends.
  double ring_mid = (kRingInner + kRingOuter) / 2, ring_half = (kRingOuter - kRingInner) / 2;
  if (std::abs(r - ring_mid) <= ring_half) over(out, solid(1, 1, 1, 0.14));
  double angle = std::atan2(x, -y);  // 0 at 12 o'clock, clockwise
  if (angle < 0) angle += 2 * std::numbers::pi;
  double sweep = kRingSweep * 2 * std::numbers::pi;
  bool on_arc = std::abs(r - ring_mid) <= ring_half && angle <= sweep;
  double end_x = ring_mid * std::sin(sweep), end_y = -ring_mid * std::cos(sweep);
  bool on_caps =
      std::hypot(x, y + ring_mid) <= ring_half || std::hypot(x - end_x, y - end_y) <= ring_half;
  if (on_arc || on_caps) {
    double t = clamp01(angle / sweep);
    over(out, solid(mix(p.arc_start.r, p.arc_end.r, t), mix(p.arc_start.g, p.arc_end.g, t),
                    mix(p.arc_start.b, p.arc_end.b, t), 1));
  }

  if (r > kSphere) return out;

  // Dark glass, lit from the upper left.
  double lit = clamp01(1 - std::hypot(x + 0.30, y + 0.35) / 1.05);
  over(out, solid(mix(0.03, 0.17, lit), mix(0.03, 0.16, lit), mix(0.05, 0.21, lit), 1));

  // The liquid: a wavy surface, glowing hottest low in the middle.
  double inner = kSphere - 0.035;
  if (r <= inner && y >= liquid_surface(x)) {
    double heat = clamp01(1 - std::hypot(x * 0.9, y - 0.42) / 0.75);
    Paint hot = solid(mix(p.deep.r, p.glow.r, heat), mix(p.deep.g, p.glow.g, heat * heat),
                      mix(p.deep.b, p.glow.b, heat * heat * heat), 1);
    over(out, hot);
    double below_surface = y - liquid_surface(x);
    if (below_surface < 0.07)
      over(out, solid(p.glow.r, p.glow.g, p.glow.b, 0.55 * (1 - below_surface / 0.07)));
  }

  // Rim light and a soft reflection of a window on the glass.
  if (r >= kSphere - 0.03) over(out, solid(1, 1, 1, 0.22 * clamp01((r - (kSphere - 0.03)) / 0.03)));
  double c = std::cos(-0.55), s = std::sin(-0.55);
  double ex = ((x + 0.27) * c - (y + 0.40) * s) / 0.30;
  double ey = ((x + 0.27) * s + (y + 0.40) * c) / 0.15;
  double spot = 1 - (ex * ex + ey * ey);
  if (spot > 0) over(out, solid(1, 1, 1, 0.55 * std::sqrt(spot)));
  return out;
}

}  // namespace

std::vector<std::uint8_t> render_orb_icon(int size, const OrbPalette& palette) {
  // Enough samples per pixel for clean edges at 16 px without slowing the large sizes.
  const int grid = size <= 64 ? 6 : size <= 256 ? 4 : 2;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Paint sum;
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
          double x = ((px + (sx + 0.5) / grid) / size) * 2 - 1;
          double y = ((py + (sy + 0.5) / grid) / size) * 2 - 1;
          Paint p = sample(x, y, palette);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      }
      double n = grid * grid;
      double a = sum.a / n;
      auto channel = [&](double premultiplied) {
        double v = a > 0 ? premultiplied / n / a : 0;
        return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255));
      };
      std::size_t at = (static_cast<std::size_t>(py) * size + px) * 4;
      rgba[at] = channel(sum.r);
      rgba[at + 1] = channel(sum.g);
      rgba[at + 2] = channel(sum.b);
      rgba[at + 3] = static_cast<std::uint8_t>(std::lround(clamp01(a) * 255));
    }
  }
  return rgba;
}

}  // namespace quenbry::resources
