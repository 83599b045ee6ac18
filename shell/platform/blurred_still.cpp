/*
 * Blurs the colours of a premultiplied ARGB image while keeping its alpha, and returns straight
 * RGBA. The pixels are unpacked to floats, the original alpha is set aside, and three box blurs
 * approximate a Gaussian over all four channels. Dividing each blurred colour by the blurred alpha
 * then gives the weighted mean colour, which is stored with the alpha set aside.
 */
#include "platform/blurred_still.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace quenbry {
namespace {

constexpr int kChannels = 4;  // premultiplied a, r, g, b
constexpr int kBoxPasses = 3;

using Plane = std::vector<float>;  // kChannels floats a pixel

// Box widths whose three passes together blur like a Gaussian of `sigma`.
std::array<int, kBoxPasses> box_radii(double sigma) {
  // Widths are kept odd so that each box is centred on a pixel. For sigma 2, ideal is about 4.12,
  // so lower is 3 and upper 5; lower_count is -24 / -16 = 1.5, which rounds to m = 2. The widths
  // 3, 3, 5 give radii 1, 1, 2.
  const double ideal = std::sqrt(12.0 * sigma * sigma / kBoxPasses + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const int upper = lower + 2;
  const double lower_count = (12.0 * sigma * sigma - kBoxPasses * lower * lower -
                              4.0 * kBoxPasses * lower - 3.0 * kBoxPasses) /
                             (-4.0 * lower - 4.0);
  const int m = static_cast<int>(std::lround(lower_count));
  std::array<int, kBoxPasses> radii{};
  for (int i = 0; i < kBoxPasses; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
  return radii;
}

// One box pass along a line of `count` pixels `step` pixels apart, transparent beyond both ends.
void box_line(const float* in, float* out, int count, int step, int radius) {
  // The divisor stays the full width at the ends too, which makes the outside count as
  // transparent: with radius 1, the end of a long opaque line gets 255 * 2 / 3 = 170.
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  std::array<float, kChannels> sum{};
  for (int i = 0; i <= std::min(radius, count - 1); ++i)
    for (int c = 0; c < kChannels; ++c) sum[c] += in[i * step * kChannels + c];
  // A running sum gains one pixel and loses one per step, so the cost does not grow with the
  // radius. `in` and `out` must not overlap, since the pixel leaving the sum is read after its
  // place in `out` was written.
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < kChannels; ++c) out[i * step * kChannels + c] = sum[c] * scale;
    const int enters = i + radius + 1;
    const int leaves = i - radius;
    if (enters < count)
      for (int c = 0; c < kChannels; ++c) sum[c] += in[enters * step * kChannels + c];
    if (leaves >= 0)
      for (int c = 0; c < kChannels; ++c) sum[c] -= in[leaves * step * kChannels + c];
  }
}

// Rows go from `plane` to `scratch` and columns back again, so the result ends in `plane` and
// `scratch` needs the same size.
void box_blur(Plane& plane, Plane& scratch, int width, int height, int radius) {
  for (int y = 0; y < height; ++y)
    box_line(&plane[y * width * kChannels], &scratch[y * width * kChannels], width, 1, radius);
  for (int x = 0; x < width; ++x)
    box_line(&scratch[x * kChannels], &plane[x * kChannels], height, width, radius);
}

}  // namespace

BlurredStill blur_still(std::span<const std::uint8_t> argb, int width, int height, int stride,
                        double sigma) {
  BlurredStill still;
  // The last row needs only its pixels, not a full stride. Input that fails these checks yields
  // the default BlurredStill.
  if (width <= 0 || height <= 0 || stride < width * 4 ||
      argb.size() < static_cast<std::size_t>(stride) * (height - 1) + width * 4)
    return still;
  still.width = width;
  still.height = height;
  const std::size_t count = static_cast<std::size_t>(width) * height;

  Plane plane(count * kChannels);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = argb.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // A pixel is a 32-bit word in the machine's byte order with alpha in its top bits; memcpy
      // reads it at any alignment.
      std::uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, sizeof pixel);
      float* out = &plane[(static_cast<std::size_t>(y) * width + x) * kChannels];
      out[0] = static_cast<float>(pixel >> 24);
      out[1] = static_cast<float>((pixel >> 16) & 0xff);
      out[2] = static_cast<float>((pixel >> 8) & 0xff);
      out[3] = static_cast<float>(pixel & 0xff);
    }
  }

  // The shape keeps its edges: only the colours are blurred, each the mean of the drawn pixels
  // around it (premultiplied sums over their weight), so that nothing darkens towards an edge.
  std::vector<float> shape(count);
  // Has to be copied before the blur, which overwrites the alpha in `plane` with the blurred
  // weight.
  for (std::size_t i = 0; i < count; ++i) shape[i] = plane[i * kChannels];
  if (sigma > 0) {
    Plane scratch(plane.size());
    for (int radius : box_radii(sigma)) box_blur(plane, scratch, width, height, radius);
  }

  still.rgba.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const float* p = &plane[i * kChannels];
    std::uint8_t* out = &still.rgba[i * 4];
    for (int c = 0; c < 3; ++c) {
      // A blurred colour of 64 at weight 128 gives 64 * 255 / 128 = 127.5, stored as 128. Zero
      // weight gives black instead of a division by zero.
      const float straight = p[0] > 0 ? p[c + 1] * 255.0f / p[0] : 0.0f;
      out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 255.0f)));
    }
    out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(shape[i], 0.0f, 255.0f)));
  }
  return still;
}

}  // namespace quenbry
