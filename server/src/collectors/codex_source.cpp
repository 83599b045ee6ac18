#include "collectors/codex_source.h"

#include "core/log.h"

namespace sorvane {

CodexSource::CodexSource(RecordSink& sink, Logger& log, std::filesystem::path codex_home,
                         std::chrono::milliseconds poll_interval)
    : sink_(sink),
      log_(log),
      sessions_dir_(std::move(codex_home) / "sessions"),
      poll_interval_(poll_interval.count() > 0 ? poll_interval
                                               : std::chrono::milliseconds(kDefaultPoll)) {}

void CodexSource::start() {
  poll();
  timer_.start_repeating(poll_interval_, [this] { poll(); });
}

void CodexSource::poll() {
  auto files = recent_rollout_files(sessions_dir_);
  if (seen_files_ && *seen_files_ == files) {
    if (logs_hold_reading_) sink_.confirm(Provider::codex, to_instant(Clock::now()));
    return;
  }
  seen_files_ = std::move(files);
  auto reading = newest_reading(*seen_files_);
  if (!reading) {
    if (!reported_missing_) log_.info("codex: no rate limits in the session logs under " + sessions_dir_.string());
    reported_missing_ = true;
    logs_hold_reading_ = false;
    sink_.report_missing(Provider::codex, "open Codex");
    return;
  }
  if (reported_missing_ || !reading_) log_.info("codex: reading rate limits from the session logs");
  reported_missing_ = false;
  reading_ = std::move(reading);
  logs_hold_reading_ = true;
  publish(to_instant(Clock::now()));
}

void CodexSource::publish(std::optional<Instant> as_of) {
  const ProviderUsage usage = codex_usage(*reading_, to_instant(Clock::now()));
  if (as_of)
    sink_.publish(Provider::codex, record_json(Provider::codex, usage), *as_of);
  else
    sink_.reshow(Provider::codex, record_json(Provider::codex, usage));
  reset_alarm_.arm(earliest_reset(usage), [this] { publish(std::nullopt); });
}

}  // namespace sorvane
