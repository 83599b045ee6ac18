#include "sources/codex_source.h"

#include <gio/gio.h>

#include "native/gobject_ptr.h"

namespace sorvane {

// What one scan takes to the worker and brings back; the worker touches nothing else.
struct CodexSource::Scan {
  std::shared_ptr<CodexSource*> owner;
  std::filesystem::path sessions_dir;
  std::optional<std::vector<RolloutFile>> seen_files;
  RolloutReadings readings;
  std::vector<RolloutFile> files;
  std::optional<CodexReading> reading;
  bool folder_found = false;
  bool changed = false;
};

CodexSource::CodexSource(RecordSink& sink, Logger& log, std::filesystem::path sessions_dir,
                         std::chrono::milliseconds poll_interval)
    : sessions_dir_(std::move(sessions_dir)),
      poll_interval_(poll_interval),
      feed_(sink, log, Provider::codex, [this](Instant now) { return figures(now); }),
      self_(std::make_shared<CodexSource*>(this)) {}

CodexSource::~CodexSource() { *self_ = nullptr; }

void CodexSource::start() {
  poll();
  timer_.start_repeating(poll_interval_, [this] { poll(); });
}

void CodexSource::poll() {
  if (scanning_) return;
  scanning_ = true;
  auto scan = std::make_unique<Scan>(
      Scan{self_, sessions_dir_, seen_files_, std::move(readings_), {}, {}, false, false});
  support::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, &CodexSource::on_scanned, nullptr));
  g_task_set_task_data(task.get(), scan.release(), support::destroy_released<Scan>);
  g_task_run_in_thread(task.get(), &CodexSource::scan_in_thread);
}

void CodexSource::scan_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* scan = static_cast<Scan*>(data);
  std::error_code ignored;
  scan->folder_found = std::filesystem::is_directory(scan->sessions_dir, ignored);
  scan->files = recent_rollout_files(scan->sessions_dir);
  scan->changed = !scan->seen_files || *scan->seen_files != scan->files;
  if (scan->changed) scan->reading = scan->readings.newest(scan->files);
  g_task_return_boolean(task, TRUE);
}

void CodexSource::on_scanned(GObject*, GAsyncResult* result, gpointer) {
  auto* scan = static_cast<Scan*>(g_task_get_task_data(G_TASK(result)));
  CodexSource* source = *scan->owner;
  if (!source) return;
  source->scanning_ = false;
  source->readings_ = std::move(scan->readings);
  source->folder_found_ = scan->folder_found;
  if (!scan->changed) {
    if (source->logs_hold_reading_) source->feed_.confirm();
    return;
  }
  source->seen_files_ = std::move(scan->files);
  source->take(std::move(scan->reading));
}

void CodexSource::take(std::optional<CodexReading> reading) {
  if (!reading) {
    feed_.note("no rate limits in the session logs under " + sessions_dir_.string());
    logs_hold_reading_ = false;
    feed_.missing("open Codex");
    return;
  }
  feed_.note("reading rate limits from the session logs");
  reading_ = std::move(reading);
  logs_hold_reading_ = true;
  feed_.publish();
}

ProviderUsage CodexSource::figures(Instant now) {
  ProviderUsage usage = codex_usage(*reading_, now);
  feed_.clamp(usage, "rate limits outside 0..100 in the session log");
  return usage;
}

SourceState CodexSource::state(Provider, Instant now) const {
  if (!folder_found_) return {"Folder not found", false};
  if (!logs_hold_reading_) return {"No reading found yet", false};
  const Instant found = reading_->observed_at.value_or(feed_.published_at().value_or(now));
  return {"Reading found " + age_text(found, now), true};
}

}  // namespace sorvane
