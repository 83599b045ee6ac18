#pragma once
// The subscription usage endpoint's answer as named quotas: every bucket with a
// figure (five_hour, seven_day, the per-model weekly ones, any other) under its
// own key, and extra usage while it is enabled.
#include <nlohmann/json.hpp>
#include <optional>

#include "snapshot/usage_record.h"

namespace sorvane {

// Unsettled quotas in display order, as the answer gives them (members in the
// answer's order: per-model buckets keep it); nullopt when it holds none.
std::optional<ProviderUsage> parse_claude_usage(const nlohmann::ordered_json& answer);

}  // namespace sorvane
