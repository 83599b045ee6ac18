#include "common/path_exists.h"

#include <sys/stat.h>

namespace quenbry {

bool path_exists(const std::string& path) {
  // A path with a NUL byte would be cut short by the system and name some other file.
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace quenbry
