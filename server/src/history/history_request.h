#pragma once
// The one question /api/history answers: the last N days.
#include <optional>
#include <string_view>

namespace sorvane::history {

inline constexpr int kMaxHistoryDays = 400;

// N from a raw query text: exactly one parameter, `days`, a whole number from 1
// to kMaxHistoryDays in plain digits (percent-escapes decoded). Anything else,
// a repeated or unknown parameter included, is no question.
std::optional<int> parse_history_days(std::string_view raw_query);

}  // namespace sorvane::history
