#include "history/window_tally.h"

#include <algorithm>

namespace sorvane::history {
namespace {

std::optional<Instant> earliest(const std::optional<Instant>& a, const std::optional<Instant>& b) {
  if (!a || !b) return a ? a : b;
  return std::min(*a, *b);
}

}  // namespace

void WindowTally::add(const StoredChange& row) {
  if (!row.figure.resets_at) return;
  const std::optional<Instant> reached =
      row.figure.used_pct >= kLimitPct ? std::optional(row.at) : std::nullopt;
  merge(WindowSummary{*row.figure.resets_at, row.figure.used_pct, reached, row.at, row.at,
                      row.figure.label, row.figure.window_minutes});
}

void WindowTally::merge(const WindowSummary& other) {
  auto [found, inserted] = by_reset_.try_emplace(other.resets_at, other);
  if (inserted) return;
  WindowSummary& window = found->second;
  window.peak_used_pct = std::max(window.peak_used_pct, other.peak_used_pct);
  window.reached_at = earliest(window.reached_at, other.reached_at);
  if (other.last_at >= window.last_at) {
    window.label = other.label;
    window.window_minutes = other.window_minutes;
  }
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
