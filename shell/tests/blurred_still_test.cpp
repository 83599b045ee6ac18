#include "platform/blurred_still.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>


namespace quenbry {
namespace {

// A picture as cairo keeps it: premultiplied ARGB words, `stride` bytes a row.
struct Picture {
  int width, height, stride;
  std::vector<std::uint8_t> bytes;
  Picture(int w, int h, int padding = 0) : width(w), height(h), stride(w * 4 + padding) {
    bytes.assign(static_cast<std::size_t>(stride) * h, 0xee);  // padding that must not be read
    for (int y = 0; y < h; ++y) std::memset(&bytes[y * stride], 0, w * 4);
  }
  void set(int x, int y, std::uint32_t argb) { std::memcpy(&bytes[y * stride + x * 4], &argb, 4); }
  BlurredStill blur(double sigma) const { return blur_still(bytes, width, height, stride, sigma); }
};

int alpha(const BlurredStill& s, int x, int y) { return s.rgba[(y * s.width + x) * 4 + 3]; }

TEST(BlurredStill, AnswersStraightColourAndReadsOnlyThePicture) {
  // A row's padding, filled with bytes that would show if read; unblurred, what comes back is
  // the picture in straight colour.
  Picture picture(3, 2, 12);
  for (int y = 0; y < 2; ++y) {
    picture.set(0, y, 0xffff0000);
    picture.set(1, y, 0x80000080);
    picture.set(2, y, 0x00000000);
  }
  const BlurredStill still = picture.blur(0);
  ASSERT_EQ(still.width, 3);
  ASSERT_EQ(still.height, 2);
  const std::vector<std::uint8_t> row{255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(still.rgba.begin(), still.rgba.begin() + 12), row);
  EXPECT_EQ(std::vector<std::uint8_t>(still.rgba.begin() + 12, still.rgba.end()), row);
}

int red(const BlurredStill& s, int x, int y) { return s.rgba[(y * s.width + x) * 4]; }

TEST(BlurredStill, BlursColoursEvenlyAndKeepsTheShapeSharp) {
  // One white dot on black: spread the same way in every direction, its weight kept.
  Picture dot(41, 41);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) dot.set(x, y, x == 20 && y == 20 ? 0xffffffff : 0xff000000);
  const BlurredStill spread = dot.blur(3);
  int total = 0;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) {
      const int r = red(spread, x, y);
      total += r;
      EXPECT_EQ(r, red(spread, 40 - x, y));
      EXPECT_EQ(r, red(spread, y, x));
      EXPECT_EQ(alpha(spread, x, y), 255);
    }
  EXPECT_NEAR(total, 255, 41);  // rounding of each pixel
  EXPECT_GT(red(spread, 20, 20), red(spread, 23, 20));
  EXPECT_GT(red(spread, 23, 20), red(spread, 26, 20));
  EXPECT_EQ(red(spread, 35, 20), 0);

  // A frame on nothing: outside it stays transparent, inside opaque to its very edge, and its
  // colour does not darken towards the edge, where the page's blur has nothing to mix in.
  Picture framed(30, 30);
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 25; ++x) framed.set(x, y, 0xff336699);
  const BlurredStill blurred = framed.blur(2);
  for (const auto& [x, y] : {std::pair{4, 15}, std::pair{15, 25}, std::pair{0, 0}}) EXPECT_EQ(alpha(blurred, x, y), 0);
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{5, 15}, std::pair{15, 15}, std::pair{24, 24}}) {
    EXPECT_EQ(alpha(blurred, x, y), 255);
    EXPECT_EQ(red(blurred, x, y), 0x33);
    EXPECT_EQ(blurred.rgba[(y * 30 + x) * 4 + 2], 0x99);
  }
}

TEST(BlurredStill, AnswersNothingForAPictureItCannotRead) {
  Picture picture(4, 4);
  const struct {
    int width, height, stride;
  } cases[] = {{0, 4, 16}, {4, 0, 16}, {4, 4, 12}, {4, 5, 16}};
  for (const auto& c : cases) {
    const BlurredStill still = blur_still(picture.bytes, c.width, c.height, c.stride, 1);
    EXPECT_TRUE(still.rgba.empty()) << c.width << "x" << c.height << " stride " << c.stride;
  }
}

}  // namespace
}  // namespace quenbry
