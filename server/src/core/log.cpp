/*
 * Writes each event as one line to standard error and, when a file is open, appends it there with
 * a UTC time and level. A line that would pass the size limit first moves the current file aside
 * and opens the path again. File errors are not reported; standard error still gets the message.
 */
#include "core/log.h"

#include <string>
#include <system_error>

#include "core/log_text.h"
#include "core/time_text.h"

namespace sorvane {

std::filesystem::path default_log_path(const std::filesystem::path& state_home) {
  return state_home / "sorvane" / "server.log";
}

Logger::Logger(std::filesystem::path file, std::uintmax_t max_bytes)
    : path_(std::move(file)), max_bytes_(max_bytes) {
  open();
}

Logger::~Logger() {
  if (out_) std::fclose(out_);
}

void Logger::open() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  out_ = std::fopen(path_.c_str(), "a");
  // The position in append mode may read 0 until the first write; seeking lets the size check
  // count what an existing file already holds.
  if (out_) std::fseek(out_, 0, SEEK_END);
}

void Logger::rotate() {
  std::fclose(out_);
  out_ = nullptr;
  std::error_code ignored;
  // On POSIX, rename replaces an earlier .1 file, so one old log is kept.
  std::filesystem::rename(path_, std::filesystem::path(path_.string() + ".1"), ignored);
  open();
}

void Logger::write(std::string_view level, std::string_view raw_message) {
  // One event, one line, whatever the message quotes.
  const std::string message = single_line(raw_message);
  std::string line = format_instant(to_instant(Clock::now()));
  line.append(" ").append(level).append(" ").append(message).append("\n");
  std::string echo("sorvane-server: ");
  echo.append(message).append("\n");
  std::fputs(echo.c_str(), stderr);
  if (!out_) return;
  const long size = std::ftell(out_);
  // An empty file is not rotated, so a line longer than the limit is still written.
  if (size > 0 && static_cast<std::uintmax_t>(size) + line.size() > max_bytes_) {
    rotate();
    if (!out_) return;
  }
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
}

}  // namespace sorvane
