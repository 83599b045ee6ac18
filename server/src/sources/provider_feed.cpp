/*
 * Passes a collector's figures to the sink and shows them again when a reset comes due. publish
 * and reshow both go through show, which asks the figures callback afresh and sets the alarm for
 * the earliest reset.
 */
#include "sources/provider_feed.h"

#include "core/log.h"
#include "snapshot/share_range.h"
#include "snapshot/snapshot_model.h"

namespace sorvane {

ProviderFeed::ProviderFeed(RecordSink& sink, Logger& log, Provider provider, Figures figures)
    : sink_(sink), log_(log), provider_(provider), figures_(std::move(figures)) {}

void ProviderFeed::note(const std::string& state) {
  if (state == last_state_) return;
  last_state_ = state;
  log_.info(std::string(info(provider_).key) + ": " + state);
}

void ProviderFeed::clamp(ProviderUsage& usage, std::string_view what) {
  const bool out_of_range = clamp_shares(usage);
  if (out_of_range && !reported_out_of_range_)
    log_.warn(std::string(info(provider_).key) + ": " + std::string(what) + "; shown clamped");
  // Stored on each call, so shares that return to range and leave it again are warned about again.
  reported_out_of_range_ = out_of_range;
}

void ProviderFeed::publish() {
  published_at_ = to_instant(Clock::now());
  show(published_at_);
}

void ProviderFeed::reshow() { show(std::nullopt); }

void ProviderFeed::confirm() { sink_.confirm(provider_, to_instant(Clock::now())); }

void ProviderFeed::missing(std::string reason) {
  sink_.report_missing(provider_, std::move(reason));
}

void ProviderFeed::show(std::optional<Instant> as_of) {
  const ProviderUsage usage = figures_(to_instant(Clock::now()));
  if (as_of)
    sink_.publish(provider_, record_json(provider_, usage), *as_of);
  else
    sink_.reshow(provider_, record_json(provider_, usage));
  // Each ring shows the figures without a new reading time and arms the alarm for the reset after
  // it. The callback keeps this, so the feed must stay at its address.
  reset_alarm_.arm(earliest_reset(usage), [this] { show(std::nullopt); });
}

}  // namespace sorvane
