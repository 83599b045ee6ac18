#pragma once
// The demo's scripted cycle: a few minutes that walk every orb through every
// state the pages draw. A pure function of the time, so tests can walk it.
#include <array>
#include <chrono>

#include "core/time_text.h"
#include "snapshot/usage_record.h"

namespace sorvane {

inline constexpr std::chrono::seconds kDemoSceneLength{30};
inline constexpr std::size_t kDemoSceneCount = 8;
inline constexpr std::chrono::seconds kDemoCycleLength = kDemoSceneLength * kDemoSceneCount;

struct DemoFrame {
  ProviderUsage claude;
  ProviderUsage codex;
  ProviderUsage antigravity;
};

// The state `elapsed` after the demo started at `started`. Reset instants are
// anchored to the start of the current cycle, so countdowns run steadily.
DemoFrame demo_frame(std::chrono::milliseconds elapsed, Instant started);

}  // namespace sorvane
