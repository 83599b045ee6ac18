/*
 * Moves a database out of the way under a name stamped with the UTC time. set_aside picks a free
 * name, renames the main file first and then lets the companions follow under the same new base
 * name, so the set still belongs together.
 */
#include "history/history_file.h"

#include <array>
#include <ctime>
#include <string>

namespace sorvane::history {
namespace {

constexpr std::array<const char*, 2> kCompanions{"-wal", "-shm"};

// Looks at the link itself, so a dangling symbolic link also counts as a taken name.
bool present(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path broken_name(const std::filesystem::path& file, Instant at) {
  const std::time_t seconds = Clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return file.string() + ".broken-" + stamp;
}

support::Result<std::filesystem::path> set_aside(const std::filesystem::path& file, Instant at) {
  // A rename would replace an existing file, so a second one in the same second gets "-2" at the
  // end, the next "-3".
  std::filesystem::path target = broken_name(file, at);
  // Never over an earlier one set aside in the same second.
  for (int n = 2; present(target) || present(target.string() + "-wal"); ++n)
    target = broken_name(file, at).string() + "-" + std::to_string(n);
  std::error_code error;
  std::filesystem::rename(file, target, error);
  if (error) return support::fail("cannot rename " + file.string() + ": " + error.message());
  for (const char* suffix : kCompanions) {
    const std::filesystem::path companion = file.string() + suffix;
    if (!present(companion)) continue;
    std::filesystem::rename(companion, target.string() + suffix, error);
    if (error) return support::fail("cannot rename " + companion.string() + ": " + error.message());
  }
  return target;
}

}  // namespace sorvane::history
