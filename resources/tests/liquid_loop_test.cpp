// The drawing behind the liquid video: it must loop without a seam and sit on pure black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "liquid_field.h"

namespace {

using quenbry::resources::render_liquid_frame;

constexpr int kWidth = 160, kHeight = 90;
constexpr int kFrames = 480;  // the encoder's frame count

std::vector<std::uint8_t> frame(int index) {
  return render_liquid_frame(static_cast<double>(index) / kFrames, kWidth, kHeight);
}

TEST(LiquidLoop, WrapsAroundToTheFirstFrame) {
  auto first = frame(0);
  auto wrapped = render_liquid_frame(1.0, kWidth, kHeight);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kWidth) * kHeight * 3);
  int worst = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    worst = std::max(worst, std::abs(first[i] - wrapped[i]));
  EXPECT_LE(worst, 1) << "phase 1 must draw the same picture as phase 0";
}

TEST(LiquidLoop, GlowsOnPureBlack) {
  // Screen blending hides the background only if it is exactly black.
  for (int index : {0, 120, 240, 360}) {
    auto rgb = frame(index);
    auto at = [&](int x, int y) {
      return rgb.begin() + (static_cast<std::ptrdiff_t>(y) * kWidth + x) * 3;
    };
    for (auto [x, y] :
         {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
      EXPECT_TRUE(std::all_of(at(x, y), at(x, y) + 3, [](std::uint8_t v) { return v == 0; }))
          << "frame " << index << " corner " << x << "," << y;
    EXPECT_GT(*std::max_element(rgb.begin(), rgb.end()), 200) << "frame " << index << " is dark";
  }
}

TEST(LiquidLoop, StaysInsideTheCircleTheOrbsShow) {
  // The orbs crop the middle square and may shrink it inside the sphere: light reaching the
  // square's edges would show as a straight cut through the glass.
  for (int index = 0; index < kFrames; index += 16) {
    auto rgb = frame(index);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double u = (x + 0.5 - kWidth * 0.5) / kHeight, v = (y + 0.5 - kHeight * 0.5) / kHeight;
        if (u * u + v * v < 0.5 * 0.5) continue;
        auto at = rgb.begin() + (static_cast<std::ptrdiff_t>(y) * kWidth + x) * 3;
        ASSERT_TRUE(std::all_of(at, at + 3, [](std::uint8_t c) { return c == 0; }))
            << "frame " << index << " lights " << x << "," << y;
      }
    }
  }
}

}  // namespace
