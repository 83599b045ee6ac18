/*
 * Samples the scripted demo frames at many offsets into the cycle and checks what a page could
 * draw from them. The first test steps through one whole cycle, gathers the states met by each
 * quota in a Seen, and asserts at the end that the required ones turned up. The second compares
 * neighbouring samples within a scene, then two frames one cycle apart. Frames are computed from
 * an offset and a fixed start, so no test waits or reads the clock.
 */
#include "sources/demo_script.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace sorvane {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

const Instant kStart = *parse_instant("2025-06-01T12:00:00Z");

const Quota& named(const ProviderUsage& usage, std::string_view id) {
  const Quota* quota = find_quota(usage.quotas, id);
  if (!quota) throw std::runtime_error("no quota " + std::string(id));
  return *quota;
}

// What the pages would draw at `now` from one quota.
struct Seen {
  bool low = false, exhausted = false, normal = false, soon = false, days = false, ready = false;
  // Flags are only ever set, so one Seen gathers everything met over many calls. With 95 used, 5
  // is left and counts as low; 90 used leaves 10, which is already normal; 100 or more is
  // exhausted.
  void look(const Quota& window, Instant now) {
    const double left = 100 - window.used_pct;
    low |= left > 0 && left < 10;
    exhausted |= left <= 0;
    normal |= left >= 10;
    // A quota without a reset instant counts as ready, and there is nothing to count down to.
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
  // One-second steps catch any state that lasts at least a second.
  for (milliseconds at{0}; at < kDemoCycleLength; at += seconds(1)) {
    const Instant now = kStart + std::chrono::duration_cast<seconds>(at);
    const DemoFrame frame = demo_frame(at, kStart);
    // Claude two rings, Codex one, Antigravity its two pools.
    ASSERT_EQ(frame.claude.quotas.size(), 2u);
    ASSERT_EQ(frame.codex.quotas.size(), 1u);
    ASSERT_EQ(frame.antigravity.quotas.size(), 2u);
    claude.look(named(frame.claude, "five_hour"), now);
    weekly.look(named(frame.claude, "seven_day"), now);
    codex.look(named(frame.codex, "five_hour"), now);
    gemini.look(named(frame.antigravity, "gemini"), now);
    const auto& count = frame.codex.reset_credits;
    credits.insert(!count ? "none" : *count == 0 ? "0" : "n>0");
    // An unset availability is not offline; only an explicit false is.
    const bool is_offline = frame.antigravity.available == std::optional<bool>(false);
    // True once an earlier step was offline and this one is not, so the script has to come back
    // within the same cycle.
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
  // Steps of 700 ms fall at changing points within a second (0, 700, 1400), so a reset instant
  // that moved with rounding would show up as a difference.
  for (milliseconds at{0}; at + seconds(1) < kDemoCycleLength; at += milliseconds(700)) {
    const auto scene = at / milliseconds(kDemoSceneLength);
    const auto next_at = at + milliseconds(700);
    if (next_at / milliseconds(kDemoSceneLength) != scene) continue;  // scene change
    // Inside a scene the reset instants stand still, so countdowns tick evenly.
    for (const char* id : {"five_hour", "seven_day"})
      EXPECT_EQ(named(demo_frame(at, kStart).claude, id).resets_at,
                named(demo_frame(next_at, kStart).claude, id).resets_at);
  }
  const DemoFrame first = demo_frame(seconds(45), kStart);
  const DemoFrame again = demo_frame(seconds(45) + kDemoCycleLength, kStart);
  const Quota& codex = named(first.codex, "five_hour");
  const Quota& codex_again = named(again.codex, "five_hour");
  EXPECT_EQ(codex.used_pct, codex_again.used_pct);
  // Reset instants are absolute, so a cycle later the same frame must carry one exactly a cycle
  // later, which leaves the countdown unchanged.
  EXPECT_EQ(*codex_again.resets_at - *codex.resets_at, kDemoCycleLength);
}

}  // namespace
}  // namespace sorvane
