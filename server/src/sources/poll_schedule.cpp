/*
 * Works out how long to wait before the next request. next_poll_delay turns the last outcome and
 * the run of failures into a delay, with doubled supplying the growing ones; on a rate limit, a
 * Retry-After such as parse_retry_after reads from header text takes the place of the doubling.
 * Nothing is remembered between calls: the caller counts the failures and passes in the current
 * time.
 */
#include "sources/poll_schedule.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "native/gobject_ptr.h"

namespace sorvane {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

constexpr seconds kLongestBackoff = minutes(30);
constexpr seconds kLongestRetryAfter = minutes(24 * 60);

// The loop stops at the cap, so a long run of failures cannot overflow: 60 s doubled five times
// reaches 1920 s and is cut to 1800 s. A base above the cap comes back unchanged.
seconds doubled(seconds base, int times) {
  seconds delay = base;
  for (int i = 0; i < times && delay < kLongestBackoff; ++i) delay *= 2;
  return std::min(delay, std::max(base, kLongestBackoff));
}

}  // namespace

seconds next_poll_delay(PollOutcome outcome, std::optional<seconds> retry_after, int failures_in_a_row,
                        seconds base) {
  switch (outcome) {
    case PollOutcome::ok:
    case PollOutcome::rejected:
    case PollOutcome::no_token:
      return base;
    case PollOutcome::rate_limited: {
      const seconds backoff = doubled(base, std::max(1, failures_in_a_row));
      // A Retry-After of 0 still waits base, and one of a week is cut to a day. std::clamp needs
      // base to be no longer than that day.
      if (retry_after) return std::clamp(*retry_after, base, kLongestRetryAfter);
      return backoff;
    }
    case PollOutcome::failed:
      // The first failure keeps the plain pace, the second in a row waits twice base, the third
      // four times.
      return doubled(base, std::max(0, failures_in_a_row - 1));
  }
  return base;
}

std::optional<seconds> parse_retry_after(std::string_view value, Instant now) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  long long delta = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), delta);
  // Digits must fill the whole value; a negative count gives nullopt, and anything else is tried
  // as a date.
  if (error == std::errc() && end == value.data() + value.size())
    return delta >= 0 ? std::optional<seconds>(seconds(delta)) : std::nullopt;
  // An HTTP date, e.g. "Wed, 21 Oct 2015 07:28:00 GMT".
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string text(value);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char weekday[4] = {}, month_name[4] = {}, zone[4] = {};
  if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s", weekday, &day, month_name, &year, &hour,
                  &minute, &second, zone) != 8 ||
      std::string_view(zone) != "GMT")
    return std::nullopt;
  const auto month = std::find(std::begin(kMonths), std::end(kMonths), std::string_view(month_name));
  if (month == std::end(kMonths)) return std::nullopt;
  // GLib returns null for an impossible date such as 31 Feb.
  support::GDateTimePtr parsed(g_date_time_new_utc(
      year, static_cast<int>(month - std::begin(kMonths)) + 1, day, hour, minute, second));
  if (!parsed) return std::nullopt;
  const Instant at(seconds(g_date_time_to_unix(parsed.get())));
  // A date already past gives zero rather than a negative wait.
  return std::max(seconds(0), std::chrono::duration_cast<seconds>(at - now));
}

}  // namespace sorvane
