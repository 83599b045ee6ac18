#pragma once
// One named quota's figure as the history stores it.
#include <compare>
#include <optional>
#include <string>

#include "core/time_text.h"
#include "snapshot/provider.h"

namespace sorvane::history {

struct QuotaKey {
  Provider provider = Provider::claude;
  std::string id;
  auto operator<=>(const QuotaKey&) const = default;
};

struct Figure {
  double used_pct = 0;  // 0..100, two decimals
  std::optional<Instant> resets_at;
  std::string label;
  std::optional<int> window_minutes;
  bool operator==(const Figure&) const = default;
};

// A figure read from the snapshot, true as of `at`.
struct QuotaSample {
  QuotaKey key;
  Figure figure;
  Instant at;
};

// A stored row: the figure that holds from `at` until the next row.
struct StoredChange {
  Instant at;
  Figure figure;
  bool operator==(const StoredChange&) const = default;
};

// A window is full at this share.
inline constexpr double kLimitPct = 100;

}  // namespace sorvane::history
