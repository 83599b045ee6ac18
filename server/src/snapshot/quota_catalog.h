#pragma once
// What the service knows about each provider's quotas: the ids it names, their
// labels and window lengths, and which of them may be drawn as rings. Read
// everywhere a quota is named; no other list of quota ids exists.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "snapshot/provider.h"

namespace sorvane {

struct KnownQuota {
  Provider provider;
  std::string_view id;
  std::string_view label;
  std::optional<int> window_minutes;
  bool ring_candidate;
};

inline constexpr int kFiveHourMinutes = 300;
inline constexpr int kWeekMinutes = 10080;
// A ring is "short" up to a day; a longer one is a weekly (or longer) window.
inline constexpr int kLongestShortWindow = 1440;

// In display order per provider.
inline constexpr std::array<KnownQuota, 9> kKnownQuotas{{
    {Provider::claude, "five_hour", "5-hour", kFiveHourMinutes, true},
    {Provider::claude, "seven_day", "Weekly", kWeekMinutes, true},
    {Provider::claude, "seven_day_sonnet", "Weekly · Sonnet", kWeekMinutes, false},
    {Provider::claude, "seven_day_opus", "Weekly · Opus", kWeekMinutes, false},
    {Provider::claude, "extra_usage", "Extra usage", std::nullopt, false},
    {Provider::codex, "five_hour", "5-hour", kFiveHourMinutes, true},
    {Provider::codex, "weekly", "Weekly", kWeekMinutes, true},
    {Provider::antigravity, "gemini", "Gemini", std::nullopt, true},
    {Provider::antigravity, "claude", "Claude", std::nullopt, true},
}};

const KnownQuota* known_quota(Provider provider, std::string_view id);

// "iguana_necktie" -> "Iguana necktie".
std::string readable_key(std::string_view key);

// The label of a quota named `id`: the catalog's, else one made from the id.
std::string quota_label(Provider provider, std::string_view id);
// The window length a quota of that id has when its source does not say.
std::optional<int> nominal_minutes(Provider provider, std::string_view id);
bool is_ring_candidate(Provider provider, std::string_view id);

// Claude's usage answer: a bucket's id is its key.
inline constexpr std::string_view kClaudeExtraUsage = "extra_usage";
std::string claude_bucket_label(std::string_view key);
// five_hour, seven_day, per-model weekly buckets, others, extra usage.
int claude_bucket_rank(std::string_view key);

// Codex names a window by its length, never by its slot. A window without a
// length keeps the old meaning of its slot.
enum class CodexSlot { primary, secondary };
std::string codex_window_id(std::optional<int> minutes, CodexSlot slot);
std::string codex_window_label(std::optional<int> minutes, std::string_view id);

}  // namespace sorvane
