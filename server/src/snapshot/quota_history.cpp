#include "snapshot/quota_history.h"

#include <cmath>

namespace sorvane {
namespace {

using std::chrono::seconds;

// Readings closer than this replace each other: a source that reports every
// second would otherwise fill the memory with minutes instead of half an hour.
constexpr seconds kThinning{10};
// Claude's reset instants wobble by fractions of a second between answers.
constexpr seconds kSameReset{60};
constexpr double kSameShare = 0.5;

double hours(seconds span) { return static_cast<double>(span.count()) / 3600.0; }

}  // namespace

void QuotaHistory::add(Instant at, double used_pct, std::optional<Instant> resets_at) {
  if (!std::isfinite(used_pct)) return;
  const bool other_window = resets_at.has_value() != resets_at_.has_value() ||
                            (resets_at && std::chrono::abs(*resets_at - *resets_at_) > kSameReset);
  if (!samples_.empty() &&
      (other_window || used_pct < samples_.back().used_pct - kSameShare || at < samples_.back().at))
    samples_.clear();
  resets_at_ = resets_at;
  if (samples_.size() >= 2 && at - samples_[samples_.size() - 2].at < kThinning)
    samples_.back() = {at, used_pct};
  else
    samples_.push_back({at, used_pct});
  // Keep one reading from before the window: it is the share at the window's start.
  while (samples_.size() > 1 && samples_[1].at <= at - kPaceWindow) samples_.pop_front();
  while (samples_.size() > kMaxSamples) samples_.pop_front();
}

std::optional<Pace> QuotaHistory::pace(Instant until) const {
  if (samples_.empty()) return std::nullopt;
  const Sample& latest = samples_.back();
  if (until < latest.at) until = latest.at;
  const Instant window_start = until - kPaceWindow;
  // The share at the window's start: the last reading at or before it.
  const Sample* base = &samples_.front();
  for (const Sample& sample : samples_)
    if (sample.at <= window_start) base = &sample;
  const Instant from = std::max(base->at, window_start);
  const seconds span = until - from;
  if (span < kShortestPaceSpan) return std::nullopt;
  Pace pace;
  pace.used_pct_per_hour = std::max(0.0, (latest.used_pct - base->used_pct) / hours(span));
  pace.used_pct_per_hour = std::round(pace.used_pct_per_hour * 10) / 10;
  const double left = 100.0 - latest.used_pct;
  if (pace.used_pct_per_hour > 0 && left > 0) {
    const auto runs_out =
        until + seconds(static_cast<long long>(std::ceil(left / pace.used_pct_per_hour * 3600)));
    if (!resets_at_ || runs_out < *resets_at_) pace.runs_out_at = runs_out;
  }
  return pace;
}

nlohmann::json pace_json(const std::optional<Pace>& pace) {
  if (!pace) return nullptr;
  return {{"used_pct_per_hour", pace->used_pct_per_hour},
          {"runs_out_at", pace->runs_out_at ? nlohmann::json(format_instant(*pace->runs_out_at))
                                            : nlohmann::json(nullptr)}};
}

}  // namespace sorvane
