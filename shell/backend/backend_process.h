#pragma once
// The backend child as shared application state: set once at start, read by the exit hook.
#include <sys/types.h>

#include <mutex>
#include <optional>

namespace quenbry {

// Holds only the child's pid: no pipes are opened, and dropping the record neither signals
// nor waits for the child.
struct BackendProcess {
  std::mutex mutex;
  std::optional<pid_t> child;
};

}  // namespace quenbry
