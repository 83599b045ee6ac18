// Icon container files for other desktops: Apple's ICNS and Windows' ICO.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quenbry::resources {

// One square picture of the icon in both forms the containers need.
struct IconImage {
  int size = 0;
  std::vector<std::uint8_t> rgba;  // non-premultiplied, row-major
  std::vector<std::uint8_t> png;
};

// ICNS holding each image as PNG under the type codes for its pixel size; an image serves
// both as the 1x picture of its size and as the 2x picture of half its size. Sizes without a
// type code are left out.
std::vector<std::uint8_t> build_icns(std::span<const IconImage> images);

// ICO with 32-bit bitmaps up to 128 px (understood by every reader) and PNG above.
std::vector<std::uint8_t> build_ico(std::span<const IconImage> images);

}  // namespace quenbry::resources
