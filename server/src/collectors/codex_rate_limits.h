#pragma once
// The rate limits the Codex CLI writes into its session logs, in every form it
// has used, and how they map onto the Codex record.
#include <optional>
#include <string_view>
#include <vector>

#include "core/time_text.h"
#include "snapshot/usage_record.h"

namespace sorvane {

struct CodexWindow {
  double used_pct = 0;
  std::optional<double> window_minutes;
  std::optional<Instant> resets_at;
};

struct CodexReading {
  std::vector<CodexWindow> windows;  // in the log's slot order (primary, secondary)
  std::optional<Instant> observed_at;  // the line's timestamp
  std::optional<double> reset_credits;
};

// A `token_count` event line with rate limits; nullopt for anything else
// (other events, token counts without limits, partial or broken lines).
std::optional<CodexReading> parse_codex_line(std::string_view line);

// The 5-hour window, told from the weekly one by its length, not its slot.
std::optional<CodexWindow> five_hour_window(const CodexReading& reading);

ProviderUsage codex_usage(const CodexReading& reading, Instant now);

}  // namespace sorvane
