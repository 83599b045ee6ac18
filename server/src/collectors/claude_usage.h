#pragma once
// The subscription usage endpoint's answer mapped onto the Claude record:
// five_hour -> rate_limit_pct / resetsAt, seven_day -> the _secondary pair.
#include <nlohmann/json.hpp>
#include <optional>

#include "snapshot/usage_record.h"

namespace sorvane {

// Unsettled windows as the answer gives them; nullopt when it holds neither.
std::optional<ProviderUsage> parse_claude_usage(const nlohmann::json& answer);
ProviderUsage settle_usage(ProviderUsage usage, Instant now);

}  // namespace sorvane
