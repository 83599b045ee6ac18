#include "sources/codex_rate_limits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "snapshot/quota_catalog.h"

namespace sorvane {
namespace {

using nlohmann::json;

// A limit's own name longer than this is cut: it is a key, not a text.
constexpr std::size_t kLongestOwnId = 64;

std::optional<double> number(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_number()) return std::nullopt;
  const double value = object[key].get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::string text(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<int> minutes_of(std::optional<double> minutes) {
  return minutes ? window_minutes_from(*minutes) : std::nullopt;
}

// A window object: used_percent, and maybe window_minutes, resets_at (Unix
// seconds) or resets_in_seconds (counted from the line's timestamp).
std::optional<Quota> window_from(const json& window, std::optional<Instant> observed_at) {
  const auto used = number(window, "used_percent");
  if (!used) return std::nullopt;
  Quota quota;
  quota.used_pct = *used;
  quota.window_minutes = minutes_of(number(window, "window_minutes"));
  if (const auto at = number(window, "resets_at")) {
    quota.resets_at = instant_from_unix(*at);
  } else if (const auto in = number(window, "resets_in_seconds"); in && observed_at) {
    quota.resets_at =
        instant_from_unix(static_cast<double>(observed_at->time_since_epoch().count()) + *in);
  }
  return quota;
}

void name_slot(Quota& quota, CodexSlot slot) {
  quota.id = codex_window_id(quota.window_minutes, slot);
  quota.label = codex_window_label(quota.window_minutes, quota.id);
}

// A further limit names itself: by its limit_id, its name, or its key.
void name_own(Quota& quota, const std::string& key, const json& window) {
  std::string id = text(window, "limit_id");
  if (id.empty()) id = text(window, "name");
  if (id.empty()) id = key;
  if (id.size() > kLongestOwnId) id.resize(kLongestOwnId);
  quota.id = std::move(id);
  quota.label = readable_key(quota.id);
}

// The earliest form: flat fields on rate_limits itself, with no reset time.
void flat_windows(const json& limits, std::vector<Quota>& out) {
  for (const auto& [prefix, slot] :
       {std::pair{"primary", CodexSlot::primary}, std::pair{"secondary", CodexSlot::secondary}}) {
    const std::string name(prefix);
    const auto used = number(limits, (name + "_used_percent").c_str());
    if (!used) continue;
    Quota quota;
    quota.used_pct = *used;
    quota.window_minutes = minutes_of(number(limits, (name + "_window_minutes").c_str()));
    name_slot(quota, slot);
    out.push_back(std::move(quota));
  }
}

// Two windows of one length would share a name; the later one gets a number.
void make_ids_unique(std::vector<Quota>& windows) {
  for (std::size_t i = 1; i < windows.size(); ++i) {
    const std::string base = windows[i].id;
    for (int n = 2; std::any_of(windows.begin(), windows.begin() + static_cast<long>(i),
                                [&](const Quota& q) { return q.id == windows[i].id; });
         ++n)
      windows[i].id = base + "_" + std::to_string(n);
  }
}

// Shortest first; a window without a length where its id says one, else after
// the others in the log's order.
void sort_by_length(std::vector<Quota>& windows) {
  const auto length = [](const Quota& quota) {
    const auto minutes =
        quota.window_minutes ? quota.window_minutes : nominal_minutes(Provider::codex, quota.id);
    return minutes.value_or(INT_MAX);
  };
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const Quota& a, const Quota& b) { return length(a) < length(b); });
}

// Only the three known members, each of its own type; none: no credits.
std::optional<json> credits_from(const json& holder) {
  const auto found = holder.find("credits");
  if (found == holder.end() || !found->is_object()) return std::nullopt;
  json credits = json::object();
  for (const char* flag : {"has_credits", "unlimited"}) {
    const auto value = found->find(flag);
    if (value != found->end() && value->is_boolean()) credits[flag] = *value;
  }
  if (const auto balance = found->find("balance"); balance != found->end()) {
    if (balance->is_string() || balance->is_null() ||
        (balance->is_number() && std::isfinite(balance->get<double>())))
      credits["balance"] = *balance;
  }
  if (credits.empty()) return std::nullopt;
  return credits;
}

}  // namespace

std::optional<CodexReading> parse_codex_line(std::string_view line) {
  // Cheap test first: most lines are other events, some are very long.
  if (line.find("token_count") == std::string_view::npos) return std::nullopt;
  const json event = parse_json(line);
  if (!event.is_object() || !event.contains("payload") || !event["payload"].is_object())
    return std::nullopt;
  const json& payload = event["payload"];
  const auto type = payload.find("type");
  if (type == payload.end() || !type->is_string() || *type != "token_count") return std::nullopt;
  if (!payload.contains("rate_limits") || !payload["rate_limits"].is_object()) return std::nullopt;
  const json& limits = payload["rate_limits"];

  CodexReading reading;
  if (event.contains("timestamp") && event["timestamp"].is_string())
    reading.observed_at = parse_instant(event["timestamp"].get<std::string>());
  for (const auto& [key, slot] :
       {std::pair{"primary", CodexSlot::primary}, std::pair{"secondary", CodexSlot::secondary}}) {
    const auto found = limits.find(key);
    if (found == limits.end()) continue;
    if (auto window = window_from(*found, reading.observed_at)) {
      name_slot(*window, slot);
      reading.windows.push_back(std::move(*window));
    }
  }
  for (const auto& [key, value] : limits.items()) {
    if (key == "primary" || key == "secondary" || key == "credits") continue;
    if (auto window = window_from(value, reading.observed_at)) {
      name_own(*window, key, value);
      reading.windows.push_back(std::move(*window));
    }
  }
  if (reading.windows.empty()) flat_windows(limits, reading.windows);
  if (reading.windows.empty()) return std::nullopt;
  if (reading.windows.size() > kMaxQuotas) reading.windows.resize(kMaxQuotas);
  sort_by_length(reading.windows);
  make_ids_unique(reading.windows);
  if (const auto credits = number(limits, "reset_credits"); credits && *credits >= 0)
    reading.reset_credits = *credits;
  reading.credits = credits_from(limits);
  if (!reading.credits) reading.credits = credits_from(payload);
  return reading;
}

ProviderUsage codex_usage(const CodexReading& reading, Instant now) {
  ProviderUsage usage;
  usage.reset_credits = reading.reset_credits;
  usage.credits = reading.credits;
  for (Quota window : reading.windows) {
    // Without a reset time a reading older than its window has been reset too.
    const auto minutes =
        window.window_minutes ? window.window_minutes : nominal_minutes(Provider::codex, window.id);
    if (!window.resets_at && reading.observed_at && minutes &&
        *reading.observed_at + std::chrono::minutes(*minutes) <= now)
      window.used_pct = 0;
    usage.quotas.push_back(settle(std::move(window), now));
  }
  return usage;
}

}  // namespace sorvane
