#pragma once
// The language server's user status as Antigravity's quotas: one per model
// pool (gemini, then claude, the pool that also holds the GPT models), each at
// its most used model; a pool without models is left out.
#include <nlohmann/json.hpp>
#include <optional>

#include "snapshot/usage_record.h"

namespace sorvane {

// nullopt when the answer holds no model quota at all.
std::optional<ProviderUsage> antigravity_usage(const nlohmann::json& user_status, Instant now);

// The request body of the user-status method.
nlohmann::json antigravity_status_request();

}  // namespace sorvane
