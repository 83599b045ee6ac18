#pragma once
// Finding the newest rate limits in the Codex CLI's session logs:
// $CODEX_HOME/sessions/YYYY/MM/DD/rollout-*.jsonl.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sources/codex_rate_limits.h"

namespace sorvane {

struct RolloutFile {
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
  bool operator==(const RolloutFile&) const = default;
};

// Rollout files of the newest few day folders, most recently written first.
std::vector<RolloutFile> recent_rollout_files(const std::filesystem::path& sessions_dir,
                                              std::size_t max_days = 7, std::size_t max_files = 40);

// The last rate-limit reading in one file, read backwards from its end: at most
// a bounded tail, in constant memory, whatever the file holds.
std::optional<CodexReading> last_reading_in(const std::filesystem::path& file);

// The newest reading among the files (in the order given).
std::optional<CodexReading> newest_reading(const std::vector<RolloutFile>& files);

// newest_reading that remembers what each file held, so that a file that has
// not changed since (same size and time) is not read again.
class RolloutReadings {
 public:
  std::optional<CodexReading> newest(const std::vector<RolloutFile>& files);

 private:
  struct Known {
    RolloutFile file;
    std::optional<CodexReading> reading;
  };
  std::map<std::filesystem::path, Known> known_;
};

}  // namespace sorvane
