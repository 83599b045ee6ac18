#pragma once
// Wakes a collector when the earliest reset among its figures comes due, so a
// window is shown as reset at that moment rather than at the next poll.
#include <functional>
#include <optional>

#include "core/main_loop_timer.h"
#include "core/time_text.h"
#include "snapshot/usage_record.h"

namespace sorvane {

std::optional<Instant> earliest_reset(const ProviderUsage& usage);

class ResetAlarm {
 public:
  void arm(std::optional<Instant> at, std::function<void()> on_due);
  void disarm() { timer_.stop(); }

 private:
  MainLoopTimer timer_;
};

}  // namespace sorvane
