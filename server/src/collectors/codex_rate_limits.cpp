/*
 * Parses a session log line into usage windows and picks the one that becomes the record's primary
 * figure. parse_codex_line tries nested windows and then flat fields, five_hour_window chooses
 * among the results, and codex_usage settles the choice for a given time. The line's timestamp
 * matters twice: relative reset times count from it, and it dates a reading that has no reset
 * time.
 */
#include "collectors/codex_rate_limits.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/json_text.h"

namespace sorvane {
namespace {

using nlohmann::json;

constexpr double kFiveHourMinutes = 300;
// Lengths that count as "about five hours"; a weekly window (10,080) is far outside.
constexpr double kShortestFiveHour = 60;
constexpr double kLongestFiveHour = 1440;

// A missing, non-numeric or non-finite field reads as absent. The contains test must come before
// the lookup, because operator[] on a const object requires the key to exist.
std::optional<double> number(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_number()) return std::nullopt;
  const double value = object[key].get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Only the used share is required. An absolute reset time wins over a relative one, which counts
// from when the line was written: 600 seconds on a line stamped 1,000,000 gives 1,000,600. Without
// a timestamp a relative time is dropped.
std::optional<CodexWindow> window_from(const json& window, std::optional<Instant> observed_at) {
  const auto used = number(window, "used_percent");
  if (!used) return std::nullopt;
  CodexWindow out{*used, number(window, "window_minutes"), std::nullopt};
  if (const auto at = number(window, "resets_at")) {
    out.resets_at = instant_from_unix(*at);
  } else if (const auto in = number(window, "resets_in_seconds"); in && observed_at) {
    out.resets_at = instant_from_unix(static_cast<double>(observed_at->time_since_epoch().count()) + *in);
  }
  return out;
}

// The earliest form: flat fields on rate_limits itself, with no reset time.
void flat_windows(const json& limits, std::vector<CodexWindow>& out) {
  for (const char* slot : {"primary", "secondary"}) {
    const std::string prefix(slot);
    const auto used = number(limits, (prefix + "_used_percent").c_str());
    if (!used) continue;
    out.push_back({*used, number(limits, (prefix + "_window_minutes").c_str()), std::nullopt});
  }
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
  // The text search also lets through lines that merely mention the word, so the type field
  // decides.
  if (type == payload.end() || !type->is_string() || *type != "token_count") return std::nullopt;
  if (!payload.contains("rate_limits") || !payload["rate_limits"].is_object()) return std::nullopt;
  const json& limits = payload["rate_limits"];

  CodexReading reading;
  // Must be set before the windows are read, since window_from needs it for relative reset times.
  if (event.contains("timestamp") && event["timestamp"].is_string())
    reading.observed_at = parse_instant(event["timestamp"].get<std::string>());
  for (const char* slot : {"primary", "secondary"}) {
    if (!limits.contains(slot) || !limits[slot].is_object()) continue;
    if (auto window = window_from(limits[slot], reading.observed_at)) reading.windows.push_back(*window);
  }
  // The flat form is tried only when neither nested slot gave a usable figure.
  if (reading.windows.empty()) flat_windows(limits, reading.windows);
  if (reading.windows.empty()) return std::nullopt;
  if (const auto credits = number(limits, "reset_credits"); credits && *credits >= 0)
    reading.reset_credits = *credits;
  return reading;
}

std::optional<CodexWindow> five_hour_window(const CodexReading& reading) {
  const bool any_length = std::any_of(reading.windows.begin(), reading.windows.end(),
                                      [](const CodexWindow& w) { return w.window_minutes.has_value(); });
  // Without any length the slots are all there is: the first is the 5-hour one.
  if (!any_length) {
    if (reading.windows.empty()) return std::nullopt;
    return reading.windows.front();
  }
  std::optional<CodexWindow> best;
  for (const auto& window : reading.windows) {
    // Once one window has a length, those without one are passed over. The bounds are inclusive,
    // and a lone weekly window leaves the result empty.
    if (!window.window_minutes || *window.window_minutes < kShortestFiveHour ||
        *window.window_minutes > kLongestFiveHour)
      continue;
    // The length nearest 300 minutes wins. On a tie the earlier slot stays: 240 and 360 are both
    // 60 away.
    if (!best || std::abs(*window.window_minutes - kFiveHourMinutes) <
                     std::abs(*best->window_minutes - kFiveHourMinutes))
      best = window;
  }
  return best;
}

ProviderUsage codex_usage(const CodexReading& reading, Instant now) {
  ProviderUsage usage;
  usage.reset_credits = reading.reset_credits;
  const auto window = five_hour_window(reading);
  // The credits are still returned when no window fits.
  if (!window) return usage;
  usage.primary = settle(QuotaWindow{window->used_pct, window->resets_at}, now);
  // Without a reset time a reading older than its window has been reset too.
  if (!window->resets_at && reading.observed_at) {
    // A 300-minute window observed at 1,000,000 ends at 1,018,000; from that second on, the figure
    // falls back to an empty window. A window of unknown length is taken as 300 minutes.
    const double minutes = window->window_minutes.value_or(kFiveHourMinutes);
    const double window_end = static_cast<double>(reading.observed_at->time_since_epoch().count()) + minutes * 60;
    if (instant_from_unix(window_end) <= now)
      usage.primary = QuotaWindow{};
  }
  return usage;
}

}  // namespace sorvane
