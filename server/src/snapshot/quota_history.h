#pragma once
// A short memory of one quota's used share, enough to tell how fast it is being
// used: the last half hour of readings, thinned and bounded.
#include <chrono>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/time_text.h"

namespace sorvane {

inline constexpr std::chrono::minutes kPaceWindow{30};
// Less history than this gives a rate that is mostly noise.
inline constexpr std::chrono::minutes kShortestPaceSpan{5};

struct Pace {
  double used_pct_per_hour = 0;
  std::optional<Instant> runs_out_at;  // only when it runs out before the reset
  bool operator==(const Pace&) const = default;
};

class QuotaHistory {
 public:
  static constexpr std::size_t kMaxSamples = 256;

  // A reading of the quota. A fall in the share, or another reset instant, is a
  // new window: what came before says nothing about it.
  void add(Instant at, double used_pct, std::optional<Instant> resets_at);
  // The rate over the half hour up to `until` (when the figures were last known
  // to hold), and when the quota runs out at that rate.
  std::optional<Pace> pace(Instant until) const;
  std::size_t size() const { return samples_.size(); }

 private:
  struct Sample {
    Instant at;
    double used_pct;
  };
  std::deque<Sample> samples_;
  std::optional<Instant> resets_at_;
};

nlohmann::json pace_json(const std::optional<Pace>& pace);

}  // namespace sorvane
