/*
 * Maps the endpoint's JSON onto quota windows and, as a separate step, brings them up to date for
 * a given moment. Parsing keeps the figures as sent, so a caller can hold one answer and settle it
 * repeatedly.
 */
#include "collectors/claude_usage.h"

#include <cmath>

namespace sorvane {
namespace {

std::optional<QuotaWindow> window_from(const nlohmann::json& answer, const char* key) {
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_object()) return std::nullopt;
  const auto utilization = found->find("utilization");
  // A window without a numeric utilization counts as absent, whereas one without a readable reset
  // time is still used.
  if (utilization == found->end() || !utilization->is_number()) return std::nullopt;
  const double used = utilization->get<double>();
  if (!std::isfinite(used)) return std::nullopt;
  QuotaWindow window{used, std::nullopt};
  if (const auto resets = found->find("resets_at"); resets != found->end() && resets->is_string())
    window.resets_at = parse_instant(resets->get<std::string>());
  return window;
}

}  // namespace

std::optional<ProviderUsage> parse_claude_usage(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto five_hour = window_from(answer, "five_hour");
  const auto seven_day = window_from(answer, "seven_day");
  if (!five_hour && !seven_day) return std::nullopt;
  ProviderUsage usage;
  // A window the answer leaves out (null) has no usage in it.
  if (five_hour) usage.primary = *five_hour;
  if (seven_day) usage.secondary = *seven_day;
  return usage;
}

// Works on its own copy, so the caller's unsettled figures stay as they were.
ProviderUsage settle_usage(ProviderUsage usage, Instant now) {
  usage.primary = settle(usage.primary, now);
  usage.secondary = settle(usage.secondary, now);
  return usage;
}

}  // namespace sorvane
