#include "sources/reset_alarm.h"

#include <algorithm>

namespace sorvane {

std::optional<Instant> earliest_reset(const ProviderUsage& usage) {
  std::optional<Instant> earliest;
  for (const Quota& quota : usage.quotas) {
    const auto& at = quota.resets_at;
    if (at && (!earliest || *at < *earliest)) earliest = at;
  }
  return earliest;
}

void ResetAlarm::arm(std::optional<Instant> at, std::function<void()> on_due) {
  if (!at) {
    timer_.stop();
    return;
  }
  // In whole seconds: a far-off instant in nanoseconds would overflow. One
  // second late so that the reset has passed when the alarm rings; at most a
  // day ahead, after which the owner simply arms again.
  const std::chrono::seconds until = *at - to_instant(Clock::now()) + std::chrono::seconds(1);
  const auto delay = std::chrono::milliseconds(
      std::clamp<std::chrono::seconds>(until, std::chrono::seconds(1), std::chrono::hours(24)));
  timer_.start_once(delay, std::move(on_due));
}

}  // namespace sorvane
