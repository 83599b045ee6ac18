#include "desktop/view_painting.h"

#include <gtest/gtest.h>

namespace quenbry {
namespace {

TEST(ViewPainting, TheDashboardIsPaintedAndWidgetsComposited) {
  EXPECT_EQ(view_painting("main"), ViewPainting::kPainted);
  // Widgets leave their window transparent around the orb.
  for (const char* label : {"widget-claude", "widget-main", ""}) {
    EXPECT_EQ(view_painting(label), ViewPainting::kComposited) << label;
  }
}

}  // namespace
}  // namespace quenbry
