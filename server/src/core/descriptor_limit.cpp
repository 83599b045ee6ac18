/*
 * Lifts the process's soft descriptor limit and turns a limit into a connection count that leaves
 * some descriptors free.
 */
#include "core/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace sorvane {
namespace {

constexpr std::size_t kReserved = 64;
// Beyond this, one main loop polling every descriptor would be the limit.
constexpr std::size_t kMostConnections = 16384;
constexpr rlim_t kHighestSoftLimit = 1 << 20;

}  // namespace

std::size_t raise_descriptor_limit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kHighestSoftLimit : limit.rlim_max;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < wanted) {
    struct rlimit raised = limit;
    raised.rlim_cur = wanted;
    // A refused raise leaves the old limit as the answer.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? kHighestSoftLimit : static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t connection_cap(std::size_t descriptor_limit) {
  // Above 128 the reserve is subtracted, so 1024 gives 960; at or below 128 the limit is halved,
  // so 100 gives 50 and the unsigned subtraction cannot wrap.
  const std::size_t room = descriptor_limit > 2 * kReserved ? descriptor_limit - kReserved : descriptor_limit / 2;
  return std::clamp<std::size_t>(room, 1, kMostConnections);
}

}  // namespace sorvane
