#pragma once
// The answer of /api/history:
//   {"from": ISO, "to": ISO, "quotas": [{"provider", "id", "label", "window_minutes",
//     "points": [[epoch ms, used_pct], ...],
//     "windows": [{"resets_at": ISO, "peak_used_pct", "reached_at": ISO or null}]}]}
// A point's figure holds until the next point; a first point stamped `from` is
// the figure that was in force then.
#include <optional>
#include <string>
#include <vector>

#include "history/point_thinner.h"
#include "history/quota_sample.h"
#include "history/window_tally.h"

namespace sorvane::history {

// At most this many points per quota, whatever the range.
inline constexpr std::size_t kMaxPointsPerQuota = 1000;

struct QuotaSeries {
  QuotaKey key;
  std::string label;
  std::optional<int> window_minutes;
  std::vector<Point> points;
  std::vector<WindowSummary> windows;
};

std::string answer_json(Instant from, Instant to, const std::vector<QuotaSeries>& quotas);

}  // namespace sorvane::history
