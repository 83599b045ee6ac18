#include "desktop/view_painting.h"

#include <gtest/gtest.h>

namespace quenbry {
namespace {

TEST(ViewPainting, TheDashboardIsPaintedWhileTheDesktopAsksForReducedMotion) {
  struct Case {
    std::string_view label;
    bool desktop_animations;
    ViewPainting expected;
  };
  const Case cases[] = {
      {"main", true, ViewPainting::kComposited},
      {"main", false, ViewPainting::kPainted},
      // Widgets leave their window transparent around the orb: always composited.
      {"widget-claude", true, ViewPainting::kComposited},
      {"widget-claude", false, ViewPainting::kComposited},
      {"widget-main", false, ViewPainting::kComposited},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_painting({.window_label = c.label, .desktop_animations = c.desktop_animations}),
              c.expected)
        << c.label << ", animations " << c.desktop_animations;
  }
}

}  // namespace
}  // namespace quenbry
