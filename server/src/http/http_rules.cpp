/*
 * Decides from header texts alone whether a request may be served and which bytes it asks for,
 * keeping no state between calls. The helpers in the unnamed namespace normalise case and
 * surrounding blanks and turn digits into checked numbers, and the public functions build on them.
 * Malformed input falls to a fixed side: a bad Host is not loopback, an unlisted origin is
 * refused, and a bad Range means the whole resource.
 */
#include "http/http_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sorvane {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Empty text is ruled out explicitly, because all_of answers true for an empty range.
bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool is_ipv4_loopback(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    const auto dot = host.find('.', start);
    const auto part = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    // The digit and length tests come before stoi, so it sees one to three digits and cannot
    // throw.
    if (!all_digits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Short forms such as 127.1 end with two parts and are refused.
  return parts == 4;
}

std::optional<std::uint64_t> number(std::string_view text) {
  if (!all_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value past 64 bits gives an error here, so overflow reads as no number instead of wrapping.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_loopback_host(std::string_view host_header) {
  std::string host = lower(trim(host_header));
  if (host.empty()) return false;
  if (host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return false;
    const auto rest = std::string_view(host).substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !all_digits(rest.substr(1)))) return false;
    return host.substr(1, close - 1) == "::1";
  }
  if (const auto colon = host.find(':'); colon != std::string::npos) {
    // An empty or non-numeric port refuses the host. An unbracketed ::1 ends here too, since :1 is
    // not all digits.
    if (!all_digits(std::string_view(host).substr(colon + 1))) return false;
    host.resize(colon);
  }
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host == "localhost" || is_ipv4_loopback(host);
}

OriginDecision check_origin(std::string_view origin, const std::vector<std::string>& allowed) {
  if (origin.empty()) return OriginDecision::none;
  // Only the given side is lowered, so entries in allowed have to be lower case to match.
  const std::string given = lower(trim(origin));
  return std::find(allowed.begin(), allowed.end(), given) != allowed.end()
             ? OriginDecision::allowed
             : OriginDecision::refused;
}

bool repeats_a_deciding_header(const std::vector<std::string_view>& header_names) {
  int hosts = 0, origins = 0;
  for (const auto name : header_names) {
    const std::string key = lower(trim(name));
    hosts += key == "host";
    origins += key == "origin";
  }
  return hosts > 1 || origins > 1;
}

RangeRequest parse_range(std::string_view header, std::uint64_t size) {
  const RangeRequest whole{};
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size() || lower(header.substr(0, kUnit.size())) != kUnit) return whole;
  const std::string_view spec = trim(header.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));
  const RangeRequest unsatisfiable{RangeRequest::Kind::unsatisfiable, {}};

  if (first_text.empty()) {  // suffix: the last N bytes
    const auto suffix = number(last_text);
    if (!suffix) return whole;
    // Ruling out size 0 keeps size - 1 from wrapping. With size 2000, a suffix of 500 gives 1500
    // to 1999, and one of 5000 is cut to 0 to 1999.
    if (*suffix == 0 || size == 0) return unsatisfiable;
    const std::uint64_t length = std::min(*suffix, size);
    return {RangeRequest::Kind::partial, {size - length, size - 1}};
  }
  const auto first = number(first_text);
  if (!first) return whole;
  std::optional<std::uint64_t> last;
  if (!last_text.empty()) {
    last = number(last_text);
    if (!last || *last < *first) return whole;
  }
  // Size 0 always ends here, before size - 1 is computed. With size 2000, 500- gives 500 to 1999
  // and 0-9999 gives 0 to 1999.
  if (*first >= size) return unsatisfiable;
  return {RangeRequest::Kind::partial, {*first, std::min(last.value_or(size - 1), size - 1)}};
}

}  // namespace sorvane
