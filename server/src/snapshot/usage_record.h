#pragma once
// One provider's usage as the collectors and the demo know it, and the JSON
// record the pages read (every field they read, always present).
#include <nlohmann/json.hpp>
#include <optional>

#include "core/time_text.h"
#include "snapshot/provider.h"

namespace sorvane {

struct QuotaWindow {
  double used_pct = 0;
  std::optional<Instant> resets_at;  // none: no reset pending
};

struct ProviderUsage {
  QuotaWindow primary;
  QuotaWindow secondary;                // claude: weekly; antigravity: Gemini pool
  std::optional<double> reset_credits;  // codex only
  std::optional<bool> available;        // antigravity only; unset leaves the field out
  double ai_credits = 0;                // antigravity only; not read by the pages
  nlohmann::json extra_rate_windows = nlohmann::json::array();
};

// A window whose reset has passed has been reset: nothing used, nothing pending.
QuotaWindow settle(QuotaWindow window, Instant now);

// "NORMAL", "LOW" (under 10 % left) or "EXHAUSTED"; the pages do not read it.
std::string_view quota_status(double used_pct);

nlohmann::json record_json(Provider provider, const ProviderUsage& usage);
nlohmann::json default_record(Provider provider);
nlohmann::json default_snapshot();

}  // namespace sorvane
