#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "collectors/http_fetch.h"
#include "collectors/poll_schedule.h"
#include "collectors/reset_alarm.h"
#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Claude subscription usage from the endpoint the Claude Code CLI's login can
// read. The token is read afresh for every request and sent nowhere else.
class ClaudeSource final : public UsageSource {
 public:
  static constexpr std::chrono::seconds kDefaultPoll{60};

  ClaudeSource(RecordSink& sink, Logger& log, std::filesystem::path credentials_file,
               std::string api_base, std::chrono::milliseconds poll_interval);
  void start() override;

 private:
  void poll();
  void on_answer(const HttpAnswer& answer);
  void schedule(PollOutcome outcome, std::optional<std::chrono::seconds> retry_after = std::nullopt);
  // Fresh figures (`as_of` given) or the last ones shown again at a reset.
  void publish(std::optional<Instant> as_of);
  void missing(const std::string& reason);
  void note(const std::string& state);

  RecordSink& sink_;
  Logger& log_;
  std::filesystem::path credentials_file_;
  std::string usage_url_;
  std::chrono::seconds poll_interval_;
  HttpFetcher fetcher_;
  MainLoopTimer timer_;
  ResetAlarm reset_alarm_;
  std::optional<ProviderUsage> usage_;
  int failures_in_a_row_ = 0;
  bool reported_out_of_range_ = false;
  std::string last_state_;
};

}  // namespace sorvane
