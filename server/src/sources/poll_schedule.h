#pragma once
// When to ask a remote usage endpoint next: at the source's own pace after a
// success, later after failures, and never before a Retry-After runs out.
#include <chrono>
#include <optional>
#include <string_view>

#include "core/time_text.h"

namespace sorvane {

enum class PollOutcome {
  ok,
  rate_limited,  // 429
  rejected,      // 401/403: wait for the CLI to renew its login
  no_token,      // nothing was sent
  failed,        // network error, 5xx, an answer that does not parse
};

std::chrono::seconds next_poll_delay(PollOutcome outcome, std::optional<std::chrono::seconds> retry_after,
                                     int failures_in_a_row, std::chrono::seconds base);

// Retry-After as delta-seconds or an HTTP date.
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, Instant now);

}  // namespace sorvane
