#pragma once
// Whether the backend service answers on its address. A stopped or hung process keeps its
// listening socket, so the kernel still accepts connections for it: only an HTTP answer counts.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "native/result.h"

namespace quenbry {

class ServiceProbe {
 public:
  virtual ~ServiceProbe() = default;
  // Asks once; later, on the run loop, calls `done` once with whether the service answered in
  // time. Asking again abandons the question still open.
  virtual void start(std::function<void(bool answered)> done) = 0;
  // Abandons the open question, if any: its `done` is never called.
  virtual void cancel() = 0;
};

// How long one question waits for the head of the answer.
inline constexpr std::chrono::seconds kProbeTimeout{5};

// Asks `origin` (http://host:port) for the head of `/api/stream` (which the service sends at
// once), then hangs up. Asynchronous on the main loop; fails only for an origin it cannot read.
support::Result<std::unique_ptr<ServiceProbe>> make_http_service_probe(
    const std::string& origin, std::chrono::milliseconds timeout = kProbeTimeout);

}  // namespace quenbry
