#pragma once
#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
// a short period; files are read only when a log has changed. Looking and
// reading happen on a worker thread: logs can be large, and the main loop
// serves the pages meanwhile.
class CodexSource final : public UsageSource {
 public:
  static constexpr std::chrono::seconds kDefaultPoll{5};

  CodexSource(RecordSink& sink, Logger& log, std::filesystem::path codex_home,
              std::chrono::milliseconds poll_interval);
  ~CodexSource() override;
  void start() override;

 private:
  struct Scan;
  static void scan_in_thread(GTask* task, gpointer source, gpointer scan, GCancellable* cancellable);
  static void on_scanned(GObject* source, GAsyncResult* result, gpointer unused);

  void poll();
  void take(std::optional<CodexReading> reading);
  // Fresh figures (`as_of` given) or the last ones shown again at a reset.
  void publish(std::optional<Instant> as_of);

  RecordSink& sink_;
  Logger& log_;
  std::filesystem::path sessions_dir_;
  std::chrono::milliseconds poll_interval_;
  MainLoopTimer timer_;
  ResetAlarm reset_alarm_;
  // Scans outlive a destroyed source; they find it through this, null once it is gone.
  std::shared_ptr<CodexSource*> self_;
  bool scanning_ = false;
  RolloutReadings readings_;
  std::optional<std::vector<RolloutFile>> seen_files_;
  std::optional<CodexReading> reading_;
  bool reported_missing_ = false;
  bool reported_out_of_range_ = false;
  // The logs as last seen gave the current reading, so an unchanged log still confirms it.
  bool logs_hold_reading_ = false;
};

}  // namespace sorvane
