#pragma once
// The liquid video, mapped once and served in slices of that one mapping. The
// file is mapped again when it changes on disk (a rebuild), checked per request.
#include <glib.h>
#include <sys/stat.h>

#include <filesystem>

#include "native/gobject_ptr.h"

namespace sorvane {

class VideoFile {
 public:
  explicit VideoFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The whole file, or null when it cannot be read. The caller owns a reference.
  support::GBytesPtr contents();
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified {};
    bool operator==(const Identity& other) const;
  };

  std::filesystem::path path_;
  Identity identity_;
  support::GMappedFilePtr mapping_;
  support::GBytesPtr bytes_;
};

}  // namespace sorvane
