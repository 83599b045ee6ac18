#pragma once
// Windows (a quota's span up to one reset time) summed up from its rows: the
// peak share and when the limit was first reached. The same sums are kept for
// rows folded away and recomputed for rows still stored, and merge alike.
#include <map>
#include <optional>
#include <vector>

#include "history/quota_sample.h"

namespace sorvane::history {

struct WindowSummary {
  Instant resets_at;
  double peak_used_pct = 0;
  std::optional<Instant> reached_at;  // the first row at the limit, if any
  Instant first_at;                   // the window's first and last rows
  Instant last_at;
  bool operator==(const WindowSummary&) const = default;
};

class WindowTally {
 public:
  // A quota's rows in time order. A row without a reset time belongs to no window.
  void add(Instant at, double used_pct, std::optional<Instant> resets_at);
  // A summary of the same quota's window made elsewhere (folded rows).
  void merge(const WindowSummary& other);
  // By reset time.
  std::vector<WindowSummary> windows() const;
  bool empty() const { return by_reset_.empty(); }

 private:
  std::map<Instant, WindowSummary> by_reset_;
  WindowSummary* current_ = nullptr;  // the last row's window: most rows share it
};

}  // namespace sorvane::history
