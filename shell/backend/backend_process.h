#pragma once
// The running backend child as the supervisor records it.
#include <sys/types.h>

#include <mutex>
#include <optional>

namespace quenbry {

// Holds only the child's pid, present from the launch until the child is reaped: a reaped pid
// may belong to another process and is never signalled. No pipes are opened.
struct BackendProcess {
  std::mutex mutex;
  std::optional<pid_t> child;
};

}  // namespace quenbry
