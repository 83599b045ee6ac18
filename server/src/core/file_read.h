#pragma once
// Reading a small file the user (or anyone able to write in the user's folders)
// controls. Whatever sits at the path, the read ends: a FIFO, a device or a
// directory is refused, and no more than a bounded number of bytes is read.
#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace sorvane {

struct FileReadError {
  enum class Kind { missing, not_regular, too_large, unreadable } kind;
  std::string message;  // short and lower case, e.g. "not a regular file"
};

std::variant<std::string, FileReadError> read_regular_file(const std::filesystem::path& file,
                                                           std::size_t max_bytes);

// Opens for reading without blocking on a FIFO and without following into a
// terminal; -1 with errno set on failure, or when the path is not a regular file
// (errno EINVAL then).
int open_regular_file(const std::filesystem::path& file);

}  // namespace sorvane
