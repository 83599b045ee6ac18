/*
 * Packs one icon's pictures of several sizes into the macOS ICNS and Windows ICO containers, as
 * byte vectors built in memory. Both builders pass over sizes their format has no place for and
 * throw std::invalid_argument when nothing is left. ICNS takes the ready PNG data as it is, while
 * ICO turns the smaller pictures into bitmaps made from their RGBA pixels. Payloads are gathered
 * before the header is written, because the headers state lengths and offsets. Numbers are
 * big-endian in ICNS and little-endian in ICO.
 */
#include "icon_containers.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace quenbry::resources {
namespace {

// Shifting gives the same bytes whatever the host's own byte order: 1280 is written as 00 00 05
// 00.
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

struct IcnsType {
  std::string_view code;
  int pixels;
};

// PNG-capable ICNS element types and the pixel size each holds.
constexpr std::array<IcnsType, 10> kIcnsTypes{{
    {"icp4", 16},
    {"icp5", 32},
    {"ic11", 32},  // 16 @2x
    {"icp6", 64},
    {"ic12", 64},  // 32 @2x
    {"ic07", 128},
    {"ic08", 256},
    {"ic13", 256},  // 128 @2x
    {"ic09", 512},
    {"ic14", 512},  // 256 @2x
}};

// The largest size an ICO directory entry can describe.
constexpr int kIcoMaxSize = 256;
// Pictures above this size go into the ICO as PNG; the pixels of a 256 px bitmap alone would take
// 262144 bytes.
constexpr int kIcoLargestBitmap = 128;

// Needs n * n * 4 bytes in image.rgba and does not check it; build_ico does so before calling.
std::vector<std::uint8_t> ico_bitmap(const IconImage& image) {
  const int n = image.size;
  std::vector<std::uint8_t> dib;
  put_le32(dib, 40);  // BITMAPINFOHEADER
  put_le32(dib, static_cast<std::uint32_t>(n));
  put_le32(dib, static_cast<std::uint32_t>(n * 2));  // colour rows and mask rows together
  put_le16(dib, 1);                                  // planes
  put_le16(dib, 32);                                 // bits per pixel
  for (int i = 0; i < 6; ++i) put_le32(dib, 0);  // no compression, default resolution and palette
  for (int y = n - 1; y >= 0; --y) {             // bottom-up, BGRA
    for (int x = 0; x < n; ++x) {
      const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * n + x) * 4;
      dib.insert(dib.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  // The AND mask, rows padded to 32 bits; all clear, the alpha channel decides.
  std::size_t mask_row = static_cast<std::size_t>((n + 31) / 32) * 4;
  // For n = 48, (48 + 31) / 32 gives 2 words, so a mask row takes 8 bytes and the mask 384.
  dib.insert(dib.end(), mask_row * n, 0);
  return dib;
}

}  // namespace

std::vector<std::uint8_t> build_icns(std::span<const IconImage> images) {
  std::vector<std::uint8_t> body;
  // The table sets the order of the elements, not the caller. One image can fill two types, as 32
  // px does for icp5 and ic11; of several images with the same size, the first is used.
  for (const IcnsType& type : kIcnsTypes) {
    for (const IconImage& image : images) {
      if (image.size != type.pixels) continue;
      body.insert(body.end(), type.code.begin(), type.code.end());
      put_be32(body, static_cast<std::uint32_t>(8 + image.png.size()));
      body.insert(body.end(), image.png.begin(), image.png.end());
      break;
    }
  }
  if (body.empty()) throw std::invalid_argument("build_icns: no image of a size ICNS can hold");
  std::vector<std::uint8_t> icns{'i', 'c', 'n', 's'};
  put_be32(icns, static_cast<std::uint32_t>(8 + body.size()));
  icns.insert(icns.end(), body.begin(), body.end());
  return icns;
}

std::vector<std::uint8_t> build_ico(std::span<const IconImage> images) {
  std::vector<std::vector<std::uint8_t>> payloads;
  std::vector<int> sizes;
  for (const IconImage& image : images) {
    if (image.size < 1 || image.size > kIcoMaxSize) continue;
    if (image.rgba.size() != static_cast<std::size_t>(image.size) * image.size * 4)
      throw std::invalid_argument("build_ico: pixel count does not match the size");
    payloads.push_back(image.size <= kIcoLargestBitmap ? ico_bitmap(image) : image.png);
    sizes.push_back(image.size);
  }
  if (payloads.empty()) throw std::invalid_argument("build_ico: no image of a size ICO can hold");

  std::vector<std::uint8_t> ico;
  put_le16(ico, 0);  // reserved
  put_le16(ico, 1);  // icon, not cursor
  put_le16(ico, static_cast<std::uint16_t>(payloads.size()));
  // 6 bytes of header and 16 for each directory entry come before the pictures: with three of them
  // the first starts at 54.
  std::size_t offset = 6 + 16 * payloads.size();
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    auto side = static_cast<std::uint8_t>(sizes[i] == kIcoMaxSize ? 0 : sizes[i]);  // 0 means 256
    ico.insert(ico.end(), {side, side, 0, 0});  // no palette, reserved
    put_le16(ico, 1);                           // planes
    put_le16(ico, 32);                          // bits per pixel
    put_le32(ico, static_cast<std::uint32_t>(payloads[i].size()));
    put_le32(ico, static_cast<std::uint32_t>(offset));
    offset += payloads[i].size();
  }
  // The order must match the directory loop above, which computed each offset by adding up the
  // payloads before it.
  for (const auto& payload : payloads) ico.insert(ico.end(), payload.begin(), payload.end());
  return ico;
}

}  // namespace quenbry::resources
