#pragma once
// How long the supervisor waits before it starts a backend that ended again.
#include <algorithm>
#include <chrono>

namespace quenbry {

// A backend that ends within this time of its start "exited at once".
inline constexpr std::chrono::seconds kQuickExit{1};
// A backend that ran this long starts the next round of waits from the shortest again.
inline constexpr std::chrono::seconds kSteadyRun{60};
inline constexpr std::chrono::seconds kLongestRestartDelay{60};

// 1 s, 2 s, 4 s … doubling with each restart in a row, never more than a minute.
constexpr std::chrono::seconds restart_delay(unsigned restarts_in_a_row) {
  if (restarts_in_a_row >= 6) return kLongestRestartDelay;
  return std::min(kLongestRestartDelay, std::chrono::seconds(1LL << restarts_in_a_row));
}

}  // namespace quenbry
