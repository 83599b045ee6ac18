/*
 * Answers questions about a quota id from kKnownQuotas first, then by rules on the id's spelling.
 * known_quota is the shared lookup; labels fall back on the Claude bucket rule or readable_key,
 * window lengths on the weekly prefix. Codex windows start from their length instead: it decides
 * both id and label, and slot or id matter only when it is missing.
 */
#include "snapshot/quota_catalog.h"

#include <cctype>

namespace sorvane {
namespace {

// The trailing underscore keeps plain seven_day from matching.
constexpr std::string_view kClaudeWeeklyPrefix = "seven_day_";
// Codex's weekly window is about 10,080 minutes; near enough is weekly.
constexpr int kShortestWeek = 10000;
constexpr int kLongestWeek = 10200;
constexpr int kShortestFiveHour = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Provider and id must both match, since claude and codex each have a five_hour. The pointer
// refers to the constant table and stays valid.
const KnownQuota* known_quota(Provider provider, std::string_view id) {
  for (const auto& known : kKnownQuotas)
    if (known.provider == provider && known.id == id) return &known;
  return nullptr;
}

// Runs of separators become one space and outer ones vanish: "_foo--bar_" gives "Foo bar". A key
// of separators alone would leave nothing, so it is returned unchanged.
std::string readable_key(std::string_view key) {
  std::string text;
  for (char c : key) {
    const bool gap = c == '_' || c == '-';
    if (gap && (text.empty() || text.back() == ' ')) continue;
    text.push_back(gap ? ' ' : c);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // toupper is undefined for negative values, which a plain char may hold for non-ASCII bytes,
  // hence the cast.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text.empty() ? std::string(key) : text;
}

std::string quota_label(Provider provider, std::string_view id) {
  if (const KnownQuota* known = known_quota(provider, id)) return std::string(known->label);
  if (provider == Provider::claude) return claude_bucket_label(id);
  return readable_key(id);
}

std::optional<int> nominal_minutes(Provider provider, std::string_view id) {
  // A known quota without a window, such as extra_usage, answers none here and does not reach the
  // prefix rule.
  if (const KnownQuota* known = known_quota(provider, id)) return known->window_minutes;
  if (provider == Provider::claude && starts_with(id, kClaudeWeeklyPrefix)) return kWeekMinutes;
  return std::nullopt;
}

bool is_ring_candidate(Provider provider, std::string_view id) {
  if (info(provider).every_quota_is_ring_candidate) return true;
  const KnownQuota* known = known_quota(provider, id);
  return known && known->ring_candidate;
}

std::string claude_bucket_label(std::string_view key) {
  if (const KnownQuota* known = known_quota(Provider::claude, key))
    return std::string(known->label);
  // The size test keeps a bare "seven_day_" from giving a label with nothing after the dot.
  if (starts_with(key, kClaudeWeeklyPrefix) && key.size() > kClaudeWeeklyPrefix.size())
    return "Weekly · " + readable_key(key.substr(kClaudeWeeklyPrefix.size()));
  return readable_key(key);
}

// Unlisted buckets get 3, which leaves extra usage last at 4.
int claude_bucket_rank(std::string_view key) {
  if (key == "five_hour") return 0;
  if (key == "seven_day") return 1;
  if (starts_with(key, kClaudeWeeklyPrefix)) return 2;
  if (key == kClaudeExtraUsage) return 4;
  return 3;
}

std::string codex_window_id(std::optional<int> minutes, CodexSlot slot) {
  if (!minutes) return slot == CodexSlot::primary ? "five_hour" : "weekly";
  // Anything from an hour to a day shares this id, so 300 and 1440 both give five_hour, while 4320
  // falls through to window_4320.
  if (*minutes >= kShortestFiveHour && *minutes <= kLongestShortWindow) return "five_hour";
  if (*minutes >= kShortestWeek && *minutes <= kLongestWeek) return "weekly";
  return "window_" + std::to_string(*minutes);
}

std::string codex_window_label(std::optional<int> minutes, std::string_view id) {
  if (!minutes) return quota_label(Provider::codex, id);
  const int m = *minutes;
  if (m >= kShortestWeek && m <= kLongestWeek) return "Weekly";
  if (m == kMinutesPerDay) return "Daily";
  // Days are tried before hours because every whole day is also whole hours: 2880 gives "2-day",
  // 300 "5-hour" and 90 "90-min".
  if (m % kMinutesPerDay == 0) return std::to_string(m / kMinutesPerDay) + "-day";
  if (m % kMinutesPerHour == 0) return std::to_string(m / kMinutesPerHour) + "-hour";
  return std::to_string(m) + "-min";
}

}  // namespace sorvane
