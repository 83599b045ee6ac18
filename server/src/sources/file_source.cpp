#include "sources/file_source.h"

#include "core/file_read.h"
#include "core/log.h"
#include "snapshot/snapshot_file.h"

namespace sorvane {
namespace {

// Editors and scripts write in bursts (truncate, write, rename); reading once
// the burst is over avoids reporting a half-written file as broken.
constexpr std::chrono::milliseconds kSettleDelay{60};

// The figures are as old as the file, unless a record says when it was measured.
std::optional<Instant> modified_at(const std::filesystem::path& path) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
}

std::optional<Instant> record_time(const nlohmann::json& record) {
  const auto field = record.find("updated_at");
  if (field == record.end() || !field->is_string()) return std::nullopt;
  return parse_instant(field->get<std::string>());
}

}  // namespace

FileSource::FileSource(RecordSink& sink, Logger& log, std::filesystem::path path)
    : sink_(sink), log_(log), path_(std::move(path)) {}

FileSource::~FileSource() {
  if (monitor_) {
    g_signal_handlers_disconnect_by_data(monitor_.get(), this);
    g_file_monitor_cancel(monitor_.get());
  }
}

void FileSource::start() {
  support::GObjectPtr<GFile> file(g_file_new_for_path(path_.c_str()));
  GError* raw_error = nullptr;
  monitor_.reset(g_file_monitor_file(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &raw_error));
  if (!monitor_) {
    support::GErrorPtr error(raw_error);
    log_.error("snapshot file " + path_.string() + ": cannot watch: " + error->message);
  } else {
    g_file_monitor_set_rate_limit(monitor_.get(), 50);
    g_signal_connect(monitor_.get(), "changed", G_CALLBACK(&FileSource::on_changed), this);
  }
  reload();
}

void FileSource::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED || event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT ||
      event == G_FILE_MONITOR_EVENT_UNMOUNTED)
    return;
  auto* source = static_cast<FileSource*>(self);
  switch (event) {
    // The file is complete: closed after writing, or renamed into place.
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      source->settle_.stop();
      source->reload();
      break;
    default:  // mid-write: wait for the burst to end
      source->settle_.start_once(kSettleDelay, [source] { source->reload(); });
  }
}

SourceState FileSource::state(Provider, Instant now) const {
  if (!last_problem_.empty()) {
    if (!published_) return {file_missing_ ? "File not found" : "File not usable", false};
    return {file_missing_ ? "File gone, last figures kept" : "File not usable, last figures kept",
            false};
  }
  if (!read_at_) return {"Not read yet", false};
  return {"File read " + age_text(*read_at_, now), true};
}

void FileSource::report(const std::string& problem) {
  if (!published_)
    for (const auto& meta : kProviders) sink_.report_missing(meta.provider, "check the usage file");
  if (problem == last_problem_) return;
  last_problem_ = problem;
  log_.warn("snapshot file " + path_.string() + ": " + problem + "; keeping the last good snapshot");
}

void FileSource::reload() {
  auto text = read_regular_file(path_, kMaxSnapshotFileBytes);
  file_missing_ = false;
  if (auto* error = std::get_if<FileReadError>(&text)) {
    file_missing_ = error->kind == FileReadError::Kind::missing;
    report(error->kind == FileReadError::Kind::too_large ? error->message
                                                          : "cannot read it (" + error->message + ")");
    return;
  }
  std::vector<std::string> notes;
  auto parsed = parse_snapshot_file(std::get<std::string>(text), &notes);
  if (!parsed) {
    report(parsed.error());
    return;
  }
  if (!last_problem_.empty()) log_.info("snapshot file " + path_.string() + ": usable again");
  last_problem_.clear();
  // One line for the figures that had to be clamped, not one per change of the file.
  std::string clamped;
  for (const auto& note : notes) clamped += (clamped.empty() ? "" : "; ") + note;
  if (!clamped.empty() && clamped != last_clamped_) log_.warn("snapshot file " + path_.string() + ": " + clamped);
  last_clamped_ = std::move(clamped);
  auto& snapshot = parsed.value();
  const Instant written = modified_at(path_).value_or(to_instant(Clock::now()));
  for (const auto& meta : kProviders) {
    nlohmann::json& record = snapshot[std::string(meta.key)];
    const Instant as_of = record_time(record).value_or(written);
    sink_.publish(meta.provider, std::move(record), as_of);
  }
  published_ = true;
  read_at_ = to_instant(Clock::now());
}

}  // namespace sorvane
