#pragma once
// One provider's figures on their way from a collector to the snapshot: fresh
// readings, the same figures again when a window reaches its reset, the reason
// when there are none, and one log line per change of the collector's state.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/time_text.h"
#include "snapshot/provider.h"
#include "snapshot/usage_record.h"
#include "sources/reset_alarm.h"

namespace sorvane {

class Logger;
class RecordSink;

class ProviderFeed {
 public:
  // The collector's figures as they stand at `now`; asked again at each reset.
  using Figures = std::function<ProviderUsage(Instant now)>;

  ProviderFeed(RecordSink& sink, Logger& log, Provider provider, Figures figures);
  ProviderFeed(const ProviderFeed&) = delete;
  ProviderFeed& operator=(const ProviderFeed&) = delete;

  // A log line, once per change of state rather than once per poll.
  void note(const std::string& state);
  // Shares brought into 0..100, with a warning when that starts being needed.
  void clamp(ProviderUsage& usage, std::string_view what);
  // Figures just read.
  void publish();
  // The last figures again (a reset came due, or the source went offline).
  void reshow();
  // The source looked again and its last reading still holds.
  void confirm();
  // The source has nothing to give; `reason` says why in a few words.
  void missing(std::string reason);
  // When figures were last read, if ever.
  std::optional<Instant> published_at() const { return published_at_; }

 private:
  void show(std::optional<Instant> as_of);

  RecordSink& sink_;
  Logger& log_;
  Provider provider_;
  Figures figures_;
  ResetAlarm reset_alarm_;
  std::optional<Instant> published_at_;
  std::string last_state_;
  bool reported_out_of_range_ = false;
};

}  // namespace sorvane
