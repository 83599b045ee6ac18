#pragma once
// The language server's user status mapped onto the Antigravity record: the
// Claude model pool -> rate_limit_pct / resetsAt, the Gemini pool -> the
// _secondary pair. Each pool shows its most used model.
#include <nlohmann/json.hpp>
#include <optional>

#include "snapshot/usage_record.h"

namespace sorvane {

// nullopt when the answer holds no model quota at all.
std::optional<ProviderUsage> antigravity_usage(const nlohmann::json& user_status, Instant now);

// The request body of the user-status method.
nlohmann::json antigravity_status_request();

}  // namespace sorvane
