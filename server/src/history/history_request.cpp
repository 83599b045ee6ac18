/*
 * Reads the number of days from a raw query. The text is split at its first "=" before either side
 * is decoded, so an escaped "=" or "&" stays part of the name or value; "%64ays=%37" gives 7.
 */
#include "history/history_request.h"

#include <string>

namespace sorvane::history {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding: "+" is a space, "%XX" a byte; a broken escape is no text.
std::optional<std::string> form_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // An escape needs two more characters: "%4" ends too early, "%41" just fits.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%37" gives 3 * 16 + 7 = 55, the character "7".
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<int> parse_history_days(std::string_view raw_query) {
  if (raw_query.find('&') != std::string_view::npos) return std::nullopt;
  const auto equals = raw_query.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const auto name = form_decoded(raw_query.substr(0, equals));
  const auto value = form_decoded(raw_query.substr(equals + 1));
  // Nine digits at most keep the sum below within an int; leading zeros count towards the nine.
  if (!name || *name != "days" || !value || value->empty() || value->size() > 9)
    return std::nullopt;
  int days = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  if (days < 1 || days > kMaxHistoryDays) return std::nullopt;
  return days;
}

}  // namespace sorvane::history
