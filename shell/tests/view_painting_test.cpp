#include "desktop/view_painting.h"

#include <gtest/gtest.h>

namespace quenbry {
namespace {

TEST(ViewPainting, TheDashboardIsPaintedWithoutAGpuOrWhileTheDesktopAsksForReducedMotion) {
  struct Case {
    std::string_view label;
    bool desktop_animations;
    bool gpu;
    ViewPainting expected;
  };
  const Case cases[] = {
      {"main", true, true, ViewPainting::kComposited},
      {"main", false, true, ViewPainting::kPainted},
      {"main", true, false, ViewPainting::kPainted},
      {"main", false, false, ViewPainting::kPainted},
      // Widgets leave their window transparent around the orb: always composited.
      {"widget-claude", true, true, ViewPainting::kComposited},
      {"widget-claude", false, false, ViewPainting::kComposited},
      {"widget-main", false, false, ViewPainting::kComposited},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view_painting({.window_label = c.label, .desktop_animations = c.desktop_animations, .gpu = c.gpu}),
              c.expected)
        << c.label << ", animations " << c.desktop_animations << ", gpu " << c.gpu;
  }
}

}  // namespace
}  // namespace quenbry
