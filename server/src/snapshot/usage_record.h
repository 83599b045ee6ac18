#pragma once
// One provider's usage as the collectors and the demo know it, and the JSON
// record the pages read (every field they read, always present).
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/time_text.h"
#include "snapshot/provider.h"
#include "snapshot/quota.h"

namespace sorvane {

struct ProviderUsage {
  std::vector<Quota> quotas;            // in display order
  std::optional<double> reset_credits;  // codex only
  // codex only: the log's credits ({has_credits, unlimited, balance}), passed through.
  std::optional<nlohmann::json> credits;
  std::optional<bool> available;  // antigravity only; unset leaves the field out
  double ai_credits = 0;          // antigravity only; not read by the pages
  nlohmann::json extra_rate_windows = nlohmann::json::array();
};

// Every quota whose reset has passed, reset.
ProviderUsage settle_usage(ProviderUsage usage, Instant now);

// The record: `quotas`, the positional fields derived from them, and the
// provider's own fields.
nlohmann::json record_json(Provider provider, const ProviderUsage& usage);
nlohmann::json default_record(Provider provider);
nlohmann::json default_snapshot();

}  // namespace sorvane
