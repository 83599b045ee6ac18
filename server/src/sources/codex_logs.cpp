#include "sources/codex_logs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file_read.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = 256 * 1024;
// A session log can grow large; its last token count is near its end, though a
// long tool output written after it can push it tens of megabytes back.
constexpr std::uintmax_t kMaxBytesPerFile = 48 * 1024 * 1024;
// A token count line is a few hundred bytes. Longer lines are other events:
// they are stepped over without being kept, whatever their length.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool read_at(int fd, char* into, std::size_t size, std::uintmax_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uintmax_t>(got);
  }
  return true;
}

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
  const Descriptor fd(open_regular_file(file));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) return std::nullopt;
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  std::vector<char> chunk(kChunkBytes);
  std::uintmax_t end = size;
  // The end of a line whose start lies in an earlier chunk; dropped (with
  // `overlong` set) once the line is known to be longer than any reading.
  std::string carry;
  bool overlong = false;
  while (end > 0 && size - end < kMaxBytesPerFile) {
    const std::uintmax_t start = end > kChunkBytes ? end - kChunkBytes : 0;
    const auto length = static_cast<std::size_t>(end - start);
    if (!read_at(fd.get(), chunk.data(), length, start)) return std::nullopt;
    // Lines that start in this chunk, newest first.
    std::size_t line_end = length;
    while (line_end > 0) {
      const void* found = ::memrchr(chunk.data(), '\n', line_end);
      if (!found) break;
      const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
      const std::string_view head(chunk.data() + newline + 1, line_end - newline - 1);
      if (!overlong && head.size() + carry.size() <= kMaxLineBytes) {
        const std::string joined = carry.empty() ? std::string() : std::string(head) + carry;
        if (auto reading = parse_codex_line(carry.empty() ? head : std::string_view(joined))) return reading;
      }
      carry.clear();
      overlong = false;
      line_end = newline;
    }
    if (!overlong) {
      if (line_end + carry.size() > kMaxLineBytes) {
        overlong = true;
        carry.clear();
      } else {
        carry.insert(0, chunk.data(), line_end);
      }
    }
    end = start;
  }
  if (end == 0 && !overlong) return parse_codex_line(carry);
  return std::nullopt;
}

std::optional<CodexReading> newest_reading(const std::vector<RolloutFile>& files) {
  for (const auto& file : files) {
    if (auto reading = last_reading_in(file.path)) return reading;
  }
  return std::nullopt;
}

std::optional<CodexReading> RolloutReadings::newest(const std::vector<RolloutFile>& files) {
  std::map<fs::path, Known> still_there;
  std::optional<CodexReading> newest;
  for (const auto& file : files) {
    auto known = known_.find(file.path);
    if (known == known_.end() || !(known->second.file == file))
      known = known_.insert_or_assign(file.path, Known{file, last_reading_in(file.path)}).first;
    still_there.insert(*known);
    if (known->second.reading) {
      newest = known->second.reading;
      break;
    }
  }
  known_ = std::move(still_there);
  return newest;
}

}  // namespace sorvane
