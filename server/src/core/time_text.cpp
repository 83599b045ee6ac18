/*
 * Converts between whole-second UTC instants and text, and words an age for display. Parsing goes
 * through GLib and drops fractions of a second, while clock times and Unix figures are floored to
 * the second.
 */
#include "core/time_text.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "native/gobject_ptr.h"

namespace sorvane {

std::string format_instant(Instant instant) {
  const std::time_t seconds = instant.time_since_epoch().count();
  std::tm utc{};
  // Fails when the year does not fit in the tm fields; the answer is then an empty string.
  if (!gmtime_r(&seconds, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<Instant> parse_instant(std::string_view text) {
  // Overlong text is turned away before it is copied.
  if (text.empty() || text.size() > 64) return std::nullopt;
  const std::string copy(text);
  // A null default zone makes texts without a zone fail, as they are ambiguous.
  support::GDateTimePtr parsed(g_date_time_new_from_iso8601(copy.c_str(), nullptr));
  if (!parsed) return std::nullopt;
  return Instant(std::chrono::seconds(g_date_time_to_unix(parsed.get())));
}

Instant to_instant(Clock::time_point time) {
  return std::chrono::floor<std::chrono::seconds>(time);
}

Instant instant_from_unix(double seconds) {
  // Outside 1970..9999 a figure is garbage; clamping keeps the arithmetic defined.
  constexpr double kLatest = 253402300799.0;  // 9999-12-31T23:59:59Z
  // NaN and infinities become 0, the epoch; -5.5 also ends at 0, and 12.9 gives 12.
  const double clamped = std::isfinite(seconds) ? std::clamp(std::floor(seconds), 0.0, kLatest) : 0.0;
  return Instant(std::chrono::seconds(static_cast<long long>(clamped)));
}

std::string age_text(Instant then, Instant now) {
  const auto age = now - then;
  if (age < std::chrono::minutes(1)) return "just now";
  if (age < std::chrono::hours(1))
    return std::to_string(std::chrono::duration_cast<std::chrono::minutes>(age).count()) +
           " min ago";
  // Units truncate: 47 h 59 min reads "47 h ago", and exactly 48 h reads "2 days ago".
  if (age < std::chrono::hours(48))
    return std::to_string(std::chrono::duration_cast<std::chrono::hours>(age).count()) + " h ago";
  return std::to_string(std::chrono::duration_cast<std::chrono::days>(age).count()) + " days ago";
}

}  // namespace sorvane
