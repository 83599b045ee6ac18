// A minimal PNG writer for 8-bit RGBA pictures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quenbry::resources {

// `rgba` holds width * height pixels, non-premultiplied, row-major.
std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, int width, int height);

}  // namespace quenbry::resources
