#pragma once
// A window's picture blurred, to lie beneath a panel's veil instead of the live page blurred
// again for every frame.
#include <cstdint>
#include <span>
#include <vector>

namespace quenbry {

struct BlurredStill {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom, no padding
};

// `argb`: premultiplied 32-bit pixels in native byte order (cairo's ARGB32), `stride` bytes a
// row. The colours are blurred by a Gaussian of `sigma` pixels (three box passes), each from
// the drawn pixels around it only, while the shape (the alpha) stays sharp: the page blurs the
// dashboard's content, not the frame it sits in. Empty for a picture it cannot read.
BlurredStill blur_still(std::span<const std::uint8_t> argb, int width, int height, int stride,
                        double sigma);

}  // namespace quenbry
