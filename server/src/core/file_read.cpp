/*
 * Reads a whole file into memory under a byte limit, refusing whatever is not a regular file. The
 * opener checks the type on the descriptor it has just opened, and the reader turns its errno into
 * an error kind, then loops until end of file. Each return after a successful open closes the
 * descriptor.
 */
#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorvane {

int open_regular_file(const std::filesystem::path& file) {
  // Non-blocking, so that opening a FIFO without a writer returns at once.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  // Asks about the open descriptor, not the path, so replacing the file in between cannot change
  // what was checked.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, which may overwrite errno; the reader maps EINVAL to not_regular.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::variant<std::string, FileReadError> read_regular_file(const std::filesystem::path& file,
                                                           std::size_t max_bytes) {
  using Kind = FileReadError::Kind;
  const int fd = open_regular_file(file);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileReadError{Kind::missing, "no such file"};
    if (errno == EINVAL) return FileReadError{Kind::not_regular, "not a regular file"};
    return FileReadError{Kind::unreadable, std::string("cannot open it: ") + std::strerror(errno)};
  }
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved because close may change errno before the message is built.
      const int error = errno;
      ::close(fd);
      return FileReadError{Kind::unreadable, std::string("cannot read it: ") + std::strerror(error)};
    }
    if (got == 0) break;
    // Sizes from stat are not trusted: files in /proc say 0, and a file may grow while read.
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      ::close(fd);
      return FileReadError{Kind::too_large, "larger than " + std::to_string(max_bytes) + " bytes"};
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace sorvane
