/*
 * Scans the session logs on a worker thread and applies the outcome in a GTask callback. poll
 * packs a Scan with what the worker needs, scan_in_thread fills in the results, and on_scanned
 * moves them back into the source. One scan runs at a time, since readings_ is moved out for its
 * duration. New figures go through take and publish; unchanged logs merely confirm the old ones.
 */
#include "collectors/codex_source.h"

#include <gio/gio.h>

#include "core/log.h"
#include "native/gobject_ptr.h"
#include "snapshot/share_range.h"

namespace sorvane {

// What one scan takes to the worker and brings back; the worker touches nothing else.
struct CodexSource::Scan {
  // Looked at in on_scanned, not on the worker.
  std::shared_ptr<CodexSource*> owner;
  std::filesystem::path sessions_dir;
  std::optional<std::vector<RolloutFile>> seen_files;
  RolloutReadings readings;
  std::vector<RolloutFile> files;
  std::optional<CodexReading> reading;
  bool changed = false;
};

CodexSource::CodexSource(RecordSink& sink, Logger& log, std::filesystem::path codex_home,
                         std::chrono::milliseconds poll_interval)
    : sink_(sink),
      log_(log),
      sessions_dir_(std::move(codex_home) / "sessions"),
      poll_interval_(poll_interval.count() > 0 ? poll_interval
                                               : std::chrono::milliseconds(kDefaultPoll)),
      self_(std::make_shared<CodexSource*>(this)) {}

// A running scan shares ownership of this cell, so it outlives the source and on_scanned finds
// null there.
CodexSource::~CodexSource() { *self_ = nullptr; }

void CodexSource::start() {
  poll();
  timer_.start_repeating(poll_interval_, [this] { poll(); });
}

void CodexSource::poll() {
  // A tick during a scan is dropped; the repeating timer brings the next one.
  if (scanning_) return;
  scanning_ = true;
  auto scan = std::make_unique<Scan>(
      Scan{self_, sessions_dir_, seen_files_, std::move(readings_), {}, {}, false});
  support::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, &CodexSource::on_scanned, nullptr));
  // The task now owns the scan and frees it when the task itself goes. g_task_run_in_thread holds
  // its own reference, so the local one may end with this function.
  g_task_set_task_data(task.get(), scan.release(), support::destroy_released<Scan>);
  g_task_run_in_thread(task.get(), &CodexSource::scan_in_thread);
}

void CodexSource::scan_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* scan = static_cast<Scan*>(data);
  scan->files = recent_rollout_files(scan->sessions_dir);
  // The first scan has no earlier list and counts as changed even when no files exist, so take
  // gets to report the missing reading.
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
  if (!scan->changed) {
    // Without a current reading there is nothing to confirm, and the missing report made earlier
    // stands.
    if (source->logs_hold_reading_) source->sink_.confirm(Provider::codex, to_instant(Clock::now()));
    return;
  }
  source->seen_files_ = std::move(scan->files);
  source->take(std::move(scan->reading));
}

// An empty result keeps reading_, so an alarm armed earlier can still show the last figures again.
void CodexSource::take(std::optional<CodexReading> reading) {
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

// Needs reading_ to be set. Usage is worked out afresh from it for the current time, and clamping
// changes only this local result.
void CodexSource::publish(std::optional<Instant> as_of) {
  ProviderUsage usage = codex_usage(*reading_, to_instant(Clock::now()));
  const bool out_of_range = clamp_shares(usage);
  if (out_of_range && !reported_out_of_range_)
    log_.warn("codex: rate limits outside 0..100 in the session log; shown clamped");
  reported_out_of_range_ = out_of_range;
  if (as_of)
    sink_.publish(Provider::codex, record_json(Provider::codex, usage), *as_of);
  else
    sink_.reshow(Provider::codex, record_json(Provider::codex, usage));
  reset_alarm_.arm(earliest_reset(usage), [this] { publish(std::nullopt); });
}

}  // namespace sorvane
