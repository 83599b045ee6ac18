/*
 * Compares a fresh stat of the path with the identity stored at the last mapping, and hands out a
 * new reference to the held bytes while the two agree.
 */
#include "http/video_file.h"

namespace sorvane {

bool VideoFile::Identity::operator==(const Identity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

support::GBytesPtr VideoFile::contents() {
  struct stat info {};
  if (path_.empty() || ::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    bytes_.reset();
    mapping_.reset();
    return nullptr;
  }
  const Identity now{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  if (!bytes_ || !(now == identity_)) {
    // With bytes_ cleared first, a failed mapping leaves it null, so the next call tries again
    // even if the file has not changed.
    bytes_.reset();
    mapping_.reset(g_mapped_file_new(path_.c_str(), FALSE, nullptr));
    if (!mapping_) return nullptr;
    // Slices of these bytes keep the mapping alive while a response still sends them.
    bytes_.reset(g_mapped_file_get_bytes(mapping_.get()));
    // This identity was read before mapping: a file replaced in between differs from it on the
    // next call and is mapped again.
    identity_ = now;
  }
  return support::GBytesPtr(g_bytes_ref(bytes_.get()));
}

}  // namespace sorvane
