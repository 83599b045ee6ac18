/*
 * Finds the most recent session logs and takes the latest rate-limit reading from them without
 * loading whole files. Dated folders are walked newest first to collect candidates, which are then
 * ordered by modification time. Each file is read backwards in chunks until parse_codex_line
 * accepts a line, and the first file that yields a reading ends the search.
 */
#include "collectors/codex_logs.h"

#include <algorithm>
#include <fstream>

namespace sorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = 256 * 1024;
// A session log can grow large; its last token count is near its end.
constexpr std::uintmax_t kMaxBytesPerFile = 16 * 1024 * 1024;

bool numeric_name(const fs::path& path, std::size_t length) {
  const std::string name = path.filename().string();
  return name.size() == length &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Sub-folders named by `length` digits, newest (largest) first.
std::vector<fs::path> dated_children(const fs::path& dir, std::size_t length) {
  std::vector<fs::path> out;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && numeric_name(it->path(), length)) out.push_back(it->path());
  }
  // Names of equal length made of digits sort as text in number order, \"09\" before \"10\";
  // sorting through reverse iterators puts the largest first.
  std::sort(out.rbegin(), out.rend());
  return out;
}

bool is_rollout(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.rfind("rollout-", 0) == 0 && path.extension() == ".jsonl";
}

}  // namespace

std::vector<RolloutFile> recent_rollout_files(const fs::path& sessions_dir, std::size_t max_days,
                                              std::size_t max_files) {
  std::vector<fs::path> days;
  for (const auto& year : dated_children(sessions_dir, 4)) {
    for (const auto& month : dated_children(year, 2)) {
      for (const auto& day : dated_children(month, 2)) {
        // Counts day folders that exist, not calendar days, so a week without sessions does not
        // use up the allowance.
        if (days.size() == max_days) break;
        days.push_back(day);
      }
    }
  }
  std::vector<RolloutFile> files;
  std::error_code error;
  for (const auto& day : days) {
    for (fs::directory_iterator it(day, error), end; !error && it != end; it.increment(error)) {
      if (!is_rollout(it->path()) || !it->is_regular_file(error)) continue;
      RolloutFile file{it->path(), it->last_write_time(error), it->file_size(error)};
      if (!error) files.push_back(std::move(file));
    }
  }
  // A session started yesterday may still be the one being written today.
  std::sort(files.begin(), files.end(),
            [](const RolloutFile& a, const RolloutFile& b) { return a.modified > b.modified; });
  if (files.size() > max_files) files.resize(max_files);
  return files;
}

std::optional<CodexReading> last_reading_in(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::uintmax_t size = static_cast<std::uintmax_t>(in.tellg());
  std::uintmax_t end = size;
  std::string carry;  // the start of a line whose beginning is in an earlier chunk
  // The limit is tested before each chunk, so a 20 MiB log without a reading is given up after its
  // last 16 MiB, or 64 chunks.
  while (end > 0 && size - end < kMaxBytesPerFile) {
    const std::uintmax_t start = end > kChunkBytes ? end - kChunkBytes : 0;
    std::string chunk(static_cast<std::size_t>(end - start), '\0');
    in.seekg(static_cast<std::streamoff>(start));
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // Rejoins a line split between chunks: if the later chunk began with \"d\" and this one ends
    // in \"\\nc\", the line becomes \"cd\".
    chunk += carry;
    // Lines complete in this chunk, newest first; the first partial line carries over.
    std::size_t line_end = chunk.size();
    while (true) {
      // The search starts before line_end, so the newline found last time is not found again; the
      // zero test keeps line_end - 1 from wrapping around.
      const auto newline = line_end == 0 ? std::string::npos : chunk.rfind('\n', line_end - 1);
      if (newline == std::string::npos) break;
      const std::string_view line(chunk.data() + newline + 1, line_end - newline - 1);
      if (auto reading = parse_codex_line(line)) return reading;
      line_end = newline;
    }
    carry = chunk.substr(0, line_end);
    end = start;
  }
  // At the start of the file the carry is the complete first line, which has no newline before it.
  // If the size limit ended the loop, the carry may be only part of a line and is dropped.
  if (end == 0) return parse_codex_line(carry);
  return std::nullopt;
}

std::optional<CodexReading> newest_reading(const std::vector<RolloutFile>& files) {
  for (const auto& file : files) {
    if (auto reading = last_reading_in(file.path)) return reading;
  }
  return std::nullopt;
}

}  // namespace sorvane
