#include "sources/demo_script.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

const Instant kStart = *parse_instant("2025-06-01T12:00:00Z");

// What the pages would draw at `now` from one window.
struct Seen {
  bool low = false, exhausted = false, normal = false, soon = false, days = false, ready = false;
  void look(const QuotaWindow& window, Instant now) {
    const double left = 100 - window.used_pct;
    low |= left > 0 && left < 10;
    exhausted |= left <= 0;
    normal |= left >= 10;
    if (!window.resets_at) {
      ready = true;
      return;
    }
    const auto until = *window.resets_at - now;
    soon |= until > seconds(0) && until < minutes(30);
    days |= until > hours(72);
  }
};

TEST(DemoScript, OneCycleWalksEveryOrbThroughEveryState) {
  Seen claude, weekly, codex, gemini;
  std::set<std::string> credits;  // "none", "0", "n>0"
  bool offline = false, online_after_offline = false;
  for (milliseconds at{0}; at < kDemoCycleLength; at += seconds(1)) {
    const Instant now = kStart + std::chrono::duration_cast<seconds>(at);
    const DemoFrame frame = demo_frame(at, kStart);
    claude.look(frame.claude.primary, now);
    weekly.look(frame.claude.secondary, now);
    codex.look(frame.codex.primary, now);
    gemini.look(frame.antigravity.secondary, now);
    const auto& count = frame.codex.reset_credits;
    credits.insert(!count ? "none" : *count == 0 ? "0" : "n>0");
    const bool is_offline = frame.antigravity.available == std::optional<bool>(false);
    online_after_offline |= offline && !is_offline;
    offline |= is_offline;
  }
  for (const Seen* seen : {&claude, &codex, &gemini}) {
    EXPECT_TRUE(seen->normal);
    EXPECT_TRUE(seen->low);
    EXPECT_TRUE(seen->exhausted);
    EXPECT_TRUE(seen->soon);
  }
  EXPECT_TRUE(weekly.days);
  EXPECT_TRUE(codex.ready);
  EXPECT_EQ(credits, (std::set<std::string>{"none", "0", "n>0"}));
  EXPECT_TRUE(offline);
  EXPECT_TRUE(online_after_offline);
}

TEST(DemoScript, CountdownsRunSteadilyAndTheCycleRepeats) {
  for (milliseconds at{0}; at + seconds(1) < kDemoCycleLength; at += milliseconds(700)) {
    const auto scene = at / milliseconds(kDemoSceneLength);
    const auto next_at = at + milliseconds(700);
    if (next_at / milliseconds(kDemoSceneLength) != scene) continue;  // scene change
    // Inside a scene the reset instants stand still, so countdowns tick evenly.
    EXPECT_EQ(demo_frame(at, kStart).claude.primary.resets_at,
              demo_frame(next_at, kStart).claude.primary.resets_at);
    EXPECT_EQ(demo_frame(at, kStart).claude.secondary.resets_at,
              demo_frame(next_at, kStart).claude.secondary.resets_at);
  }
  const DemoFrame first = demo_frame(seconds(45), kStart);
  const DemoFrame again = demo_frame(seconds(45) + kDemoCycleLength, kStart);
  EXPECT_EQ(first.codex.primary.used_pct, again.codex.primary.used_pct);
  EXPECT_EQ(*again.codex.primary.resets_at - *first.codex.primary.resets_at, kDemoCycleLength);
}

}  // namespace
}  // namespace sorvane
