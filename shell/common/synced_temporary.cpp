/*
 * Fills a new, uniquely named file and syncs it before handing back its path, so the caller's
 * rename or link does not publish text that is still unwritten. From then on the caller owns the
 * temporary and must move or remove it; after a failed write it is removed here.
 */
#include "common/synced_temporary.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quenbry {

support::Result<std::string> write_synced_temporary(const std::string& target, std::string temporary_template,
                                                    const std::string& text, mode_t mode) {
  const std::string folder = std::filesystem::path(target).parent_path().string();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return support::fail("cannot create " + folder + ": " + std::strerror(errno));
  // Replaces the XXXXXX in place, so `temporary_template` holds the real path from here on.
  int fd = g_mkstemp_full(temporary_template.data(), O_WRONLY | O_CLOEXEC, static_cast<int>(mode));
  if (fd < 0) return support::fail("cannot write in " + folder + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A signal arrived before any byte was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = written == text.size() && ::fsync(fd) == 0;
  // Saved now because `close` and `unlink` may overwrite errno before the message is built.
  const int write_error = errno;
  ::close(fd);
  if (!complete) {
    ::unlink(temporary_template.c_str());
    return support::fail("cannot write " + target + ": " + std::strerror(write_error));
  }
  return temporary_template;
}

}  // namespace quenbry
