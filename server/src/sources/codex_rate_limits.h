#pragma once
// The rate limits the Codex CLI writes into its session logs, in every form it
// has used, and how they map onto the Codex record.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "core/time_text.h"
#include "snapshot/quota.h"
#include "snapshot/usage_record.h"

namespace sorvane {

struct CodexReading {
  // Named by window length (or by the limit's own name), shortest first; as
  // logged, not yet settled.
  std::vector<Quota> windows;
  std::optional<Instant> observed_at;  // the line's timestamp
  std::optional<double> reset_credits;
  std::optional<nlohmann::json> credits;  // {has_credits, unlimited, balance}, types checked
};

// A `token_count` event line with rate limits; nullopt for anything else
// (other events, token counts without limits, partial or broken lines).
std::optional<CodexReading> parse_codex_line(std::string_view line);

ProviderUsage codex_usage(const CodexReading& reading, Instant now);

}  // namespace sorvane
