/*
 * Sums up a quota's rows into one summary per reset time. add() updates the current window
 * directly when the next row continues it, and otherwise passes a one-row summary to merge(),
 * whose result does not depend on order.
 */
#include "history/window_tally.h"

#include <algorithm>

namespace sorvane::history {
namespace {

std::optional<Instant> earliest(const std::optional<Instant>& a, const std::optional<Instant>& b) {
  // With one side missing the other wins; with both missing the result is empty.
  if (!a || !b) return a ? a : b;
  return std::min(*a, *b);
}

}  // namespace

void WindowTally::add(Instant at, double used_pct, std::optional<Instant> resets_at) {
  if (!resets_at) return;
  const std::optional<Instant> reached = used_pct >= kLimitPct ? std::optional(at) : std::nullopt;
  // Rows of 60 at 10:00 and 100 at 11:00 and 12:00 with one reset time give a peak of 100, reached
  // at 11:00. An earlier row than the last fails this test and goes through merge(), which can
  // still move first_at and reached_at back.
  if (current_ && current_->resets_at == *resets_at && at >= current_->last_at) {
    current_->peak_used_pct = std::max(current_->peak_used_pct, used_pct);
    if (!current_->reached_at) current_->reached_at = reached;
    current_->last_at = at;
    return;
  }
  merge(WindowSummary{*resets_at, used_pct, reached, at, at});
  // The pointer stays valid as windows are added, because a std::map does not move its elements.
  current_ = &by_reset_.find(*resets_at)->second;
}

void WindowTally::merge(const WindowSummary& other) {
  auto [found, inserted] = by_reset_.try_emplace(other.resets_at, other);
  if (inserted) return;
  WindowSummary& window = found->second;
  window.peak_used_pct = std::max(window.peak_used_pct, other.peak_used_pct);
  window.reached_at = earliest(window.reached_at, other.reached_at);
  window.first_at = std::min(window.first_at, other.first_at);
  window.last_at = std::max(window.last_at, other.last_at);
}

std::vector<WindowSummary> WindowTally::windows() const {
  std::vector<WindowSummary> out;
  out.reserve(by_reset_.size());
  for (const auto& [reset, window] : by_reset_) out.push_back(window);
  return out;
}

}  // namespace sorvane::history
