/*
 * Checks how the desktop's colour preference reaches GTK: a portal number becomes a scheme, the
 * scheme becomes a preference, and a follower passes on changes. A fake source hands its listener
 * to the test, which then calls it as the desktop would, and the applied preferences collect in a
 * vector.
 */
#include "platform/color_scheme.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quenbry {
namespace {

TEST(ColorScheme, PortalValuesAndWhatGtkIsTold) {
  struct Case {
    std::uint32_t portal;
    ColorScheme scheme;
    DarkPreference preference;
  };
  // Numbers other than 1 and 2, up to the largest 32-bit value, fall back to no preference instead
  // of failing.
  const Case cases[] = {
      {0, ColorScheme::kNoPreference, DarkPreference::kFromGtkSettings},
      {1, ColorScheme::kDark, DarkPreference::kDark},
      {2, ColorScheme::kLight, DarkPreference::kLight},
      {3, ColorScheme::kNoPreference, DarkPreference::kFromGtkSettings},
      {0xffffffff, ColorScheme::kNoPreference, DarkPreference::kFromGtkSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portal);
    EXPECT_EQ(color_scheme_from_portal(c.portal), c.scheme);
    EXPECT_EQ(dark_preference(c.scheme), c.preference);
  }
}

// Stands in for the settings portal: the test says what the desktop prefers, when.
class FakeSource final : public ColorSchemeSource {
 public:
  explicit FakeSource(Listener* hold) : hold_(hold) {}
  void watch(Listener listener) override { *hold_ = std::move(listener); }

 private:
  Listener* hold_;
};

struct Following {
  // The order of members matters: the follower's initializer uses the address of desktop and
  // captures this, so both fields must exist before it and the struct must stay where it was
  // built.
  ColorSchemeSource::Listener desktop;
  std::vector<DarkPreference> applied;
  std::unique_ptr<ColorSchemeFollower> follower = std::make_unique<ColorSchemeFollower>(
      std::make_unique<FakeSource>(&desktop), [this](DarkPreference p) { applied.push_back(p); });
};

TEST(ColorSchemeFollower, FollowsTheDesktopLiveTellingGtkOnlyOfChanges) {
  Following f;
  EXPECT_TRUE(f.applied.empty());
  f.desktop(ColorScheme::kDark);
  f.desktop(ColorScheme::kDark);
  f.desktop(ColorScheme::kLight);
  f.desktop(ColorScheme::kNoPreference);
  f.desktop(ColorScheme::kNoPreference);
  f.desktop(ColorScheme::kDark);
  // Six reports give four entries, as the repeated dark and the repeated no-preference are
  // dropped.
  EXPECT_EQ(f.applied, (std::vector{DarkPreference::kDark, DarkPreference::kLight,
                                    DarkPreference::kFromGtkSettings, DarkPreference::kDark}));
}

TEST(ColorSchemeFollower, LeavesGtkAloneWithoutAPortalOrAPreference) {
  Following f;
  f.desktop(ColorScheme::kNoPreference);
  // No preference matches the state the follower starts in, so a first report of it is no change.
  EXPECT_TRUE(f.applied.empty());
  f.desktop(ColorScheme::kLight);
  EXPECT_EQ(f.applied, std::vector{DarkPreference::kLight});
}

}  // namespace
}  // namespace quenbry
