#pragma once
// Instants as the pages read them: ISO 8601 with a zone designator.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

using Clock = std::chrono::system_clock;
using Instant = std::chrono::time_point<Clock, std::chrono::seconds>;

// "2025-03-01T09:30:00Z" (UTC, whole seconds).
std::string format_instant(Instant instant);
// Accepts any ISO 8601 date-time with a zone, fractions of a second included.
std::optional<Instant> parse_instant(std::string_view text);
Instant to_instant(Clock::time_point time);
Instant instant_from_unix(double seconds);

// How long ago `then` was, for a person: "just now", "5 min ago", "3 h ago",
// "2 days ago". An instant in the future is "just now".
std::string age_text(Instant then, Instant now);

}  // namespace sorvane
