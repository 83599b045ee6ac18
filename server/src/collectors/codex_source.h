#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "collectors/codex_logs.h"
#include "collectors/reset_alarm.h"
#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Codex usage from the CLI's own session logs. The log folders are looked at on
// a short period; files are read only when a log has changed.
class CodexSource final : public UsageSource {
 public:
  static constexpr std::chrono::seconds kDefaultPoll{5};

  CodexSource(RecordSink& sink, Logger& log, std::filesystem::path codex_home,
              std::chrono::milliseconds poll_interval);
  void start() override;

 private:
  void poll();
  // Fresh figures (`as_of` given) or the last ones shown again at a reset.
  void publish(std::optional<Instant> as_of);

  RecordSink& sink_;
  Logger& log_;
  std::filesystem::path sessions_dir_;
  std::chrono::milliseconds poll_interval_;
  MainLoopTimer timer_;
  ResetAlarm reset_alarm_;
  std::optional<std::vector<RolloutFile>> seen_files_;
  std::optional<CodexReading> reading_;
  bool reported_missing_ = false;
  // The logs as last seen gave the current reading, so an unchanged log still confirms it.
  bool logs_hold_reading_ = false;
};

}  // namespace sorvane
