#pragma once
// The service's own log. The shell sends its output to the null device, so every
// line also goes to a size-bounded file in the user's state folder.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace sorvane {

class Logger {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;

  // An empty path logs to standard error only.
  explicit Logger(std::filesystem::path file, std::uintmax_t max_bytes = kDefaultMaxBytes);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  ~Logger();

  void info(std::string_view message) { write("info", message); }
  void warn(std::string_view message) { write("warn", message); }
  void error(std::string_view message) { write("error", message); }

  const std::filesystem::path& file() const { return path_; }

 private:
  void write(std::string_view level, std::string_view message);
  void open();
  void rotate();

  std::filesystem::path path_;
  std::uintmax_t max_bytes_;
  std::FILE* out_ = nullptr;
};

std::filesystem::path default_log_path(const std::filesystem::path& state_home);

}  // namespace sorvane
