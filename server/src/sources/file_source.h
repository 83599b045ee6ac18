#pragma once
#include <gio/gio.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/main_loop_timer.h"
#include "native/gobject_ptr.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// A snapshot kept in a file, pushed whenever the file changes. A file that
// cannot be used leaves the last good snapshot in place and says why, once.
class FileSource final : public UsageSource {
 public:
  FileSource(RecordSink& sink, Logger& log, std::filesystem::path path);
  ~FileSource() override;
  void start() override;
  SourceState state(Provider provider, Instant now) const override;

 private:
  static void on_changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                         gpointer self);
  void reload();
  void report(const std::string& problem);

  RecordSink& sink_;
  Logger& log_;
  std::filesystem::path path_;
  support::GObjectPtr<GFileMonitor> monitor_;
  MainLoopTimer settle_;
  std::string last_problem_;
  std::string last_clamped_;
  bool published_ = false;
  bool file_missing_ = false;
  std::optional<Instant> read_at_;
};

}  // namespace sorvane
