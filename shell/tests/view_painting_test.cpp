#include "desktop/view_painting.h"

#include <gtest/gtest.h>

namespace quenbry {
namespace {

TEST(ViewPainting, PaintedWhileTheDesktopAsksForReducedMotion) {
  struct Case {
    bool desktop_animations;
    ViewPainting expected;
  };
  for (const Case& c : {Case{true, ViewPainting::kComposited}, Case{false, ViewPainting::kPainted}}) {
    EXPECT_EQ(view_painting({.desktop_animations = c.desktop_animations}), c.expected)
        << "animations " << c.desktop_animations;
  }
}

}  // namespace
}  // namespace quenbry
