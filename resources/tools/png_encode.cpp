/*
 * Turns RGBA pixels into a complete PNG in memory. encode_png filters the rows, packs them with
 * zlib in one call, then frames header, pixels and end marker through put_chunk. Mismatched sizes
 * and failed compression end in exceptions.
 */
#include "png_encode.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace quenbry::resources {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
  // The length counts the data alone, while the checksum covers type and data, so type_at is taken
  // after the length is written.
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Picks the neighbour nearest to a + b - c; ties go to a, then b, the order decoders repeat. With
// 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
std::uint8_t paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::vector<std::uint8_t> encode_png(std::span<const std::uint8_t> rgba, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  if (width <= 0 || height <= 0 || rgba.size() != stride * height)
    throw std::invalid_argument("encode_png: pixel count does not match the size");

  // Every row Paeth-filtered: the icons are smooth gradients, which it predicts well.
  std::vector<std::uint8_t> filtered;
  filtered.reserve((stride + 1) * height);
  for (int y = 0; y < height; ++y) {
    filtered.push_back(4);
    const std::uint8_t* row = rgba.data() + stride * y;
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // Neighbours sit four bytes back, in the same channel of the previous pixel; those outside
      // the picture count as 0.
      int a = i >= 4 ? row[i - 4] : 0;
      int b = up ? up[i] : 0;
      int c = up && i >= 4 ? up[i - 4] : 0;
      // The difference wraps modulo 256 and decoding wraps it back: 5 predicted as 250 stores 11,
      // and 250 + 11 gives 5 again.
      filtered.push_back(static_cast<std::uint8_t>(row[i] - paeth(a, b, c)));
    }
  }

  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("encode_png: compression failed");
  // compress2 has replaced the bound in packed_size with the real length.
  packed.resize(packed_size);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace quenbry::resources
