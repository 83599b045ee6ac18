#pragma once
#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/codex_logs.h"
#include "sources/provider_feed.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Codex usage from the CLI's own session logs. The log folders are looked at on
// a short period; files are read only when a log has changed. Looking and
// reading happen on a worker thread: logs can be large, and the main loop
// serves the pages meanwhile.
class CodexSource final : public UsageSource {
 public:
  CodexSource(RecordSink& sink, Logger& log, std::filesystem::path sessions_dir,
              std::chrono::milliseconds poll_interval);
  ~CodexSource() override;
  void start() override;
  SourceState state(Provider provider, Instant now) const override;

 private:
  struct Scan;
  static void scan_in_thread(GTask* task, gpointer source, gpointer scan, GCancellable* cancellable);
  static void on_scanned(GObject* source, GAsyncResult* result, gpointer unused);

  void poll();
  void take(std::optional<CodexReading> reading);
  ProviderUsage figures(Instant now);

  std::filesystem::path sessions_dir_;
  std::chrono::milliseconds poll_interval_;
  MainLoopTimer timer_;
  ProviderFeed feed_;
  // Scans outlive a destroyed source; they find it through this, null once it is gone.
  std::shared_ptr<CodexSource*> self_;
  bool scanning_ = false;
  RolloutReadings readings_;
  std::optional<std::vector<RolloutFile>> seen_files_;
  std::optional<CodexReading> reading_;
  bool folder_found_ = true;
  // The logs as last seen gave the current reading, so an unchanged log still confirms it.
  bool logs_hold_reading_ = false;
};

}  // namespace sorvane
