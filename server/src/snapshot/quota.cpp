/*
 * Turns record JSON into quotas and back, and brings their figures into range. quota_from_json
 * decides what counts as a quota, and quotas_of applies it to a whole list. Shares are kept as
 * read and only rounded and clamped on the way out, through tidy_share, so a quota in memory may
 * hold one outside 0..100.
 */
#include "snapshot/quota.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

// A reset exactly at `now` counts as passed. The label and window length stay, and settling again
// changes nothing.
Quota settle(Quota quota, Instant now) {
  if (quota.resets_at && *quota.resets_at <= now) {
    quota.used_pct = 0;
    quota.resets_at.reset();
  }
  return quota;
}

void settle(std::vector<Quota>& quotas, Instant now) {
  for (Quota& quota : quotas) quota = settle(std::move(quota), now);
}

// 33.336 becomes 3333.6, rounds to 3334 and gives 33.34. Infinity gives 0, not 100, because it is
// caught before the clamp.
double tidy_share(double pct) {
  if (!std::isfinite(pct)) return 0;
  // Clamped first: a huge figure times 100 is infinite, which JSON writes as null.
  return std::round(std::clamp(pct, 0.0, 100.0) * 100) / 100;
}

std::optional<int> window_minutes_from(double minutes) {
  // Up to about nineteen years: anything longer is not a window.
  constexpr double kLongest = 10'000'000;
  // 0.5 is the smallest length that rounds to a whole minute, so the result is never 0. The upper
  // bound also keeps the rounded value within a 32-bit int.
  if (!std::isfinite(minutes) || minutes < 0.5 || minutes > kLongest) return std::nullopt;
  return static_cast<int>(std::lround(minutes));
}

// A missing reset or window is written as null, which quota_from_json reads back as absent.
nlohmann::json quota_json(const Quota& quota) {
  return {{"id", quota.id},
          {"label", quota.label},
          {"used_pct", tidy_share(quota.used_pct)},
          {"resets_at", quota.resets_at ? nlohmann::json(format_instant(*quota.resets_at))
                                        : nlohmann::json(nullptr)},
          {"window_minutes",
           quota.window_minutes ? nlohmann::json(*quota.window_minutes) : nlohmann::json(nullptr)},
          {"pace", nullptr}};
}

std::optional<Quota> quota_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  const auto used = value.find("used_pct");
  // The order of the tests matters: an end iterator must not be dereferenced, and get_ref throws
  // on a value that is not a string.
  if (id == value.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
      used == value.end() || !used->is_number())
    return std::nullopt;
  Quota quota;
  quota.id = id->get<std::string>();
  quota.used_pct = used->get<double>();
  if (const auto label = value.find("label"); label != value.end() && label->is_string())
    quota.label = label->get<std::string>();
  if (const auto resets = value.find("resets_at"); resets != value.end() && resets->is_string())
    quota.resets_at = parse_instant(resets->get_ref<const std::string&>());
  if (const auto minutes = value.find("window_minutes");
      minutes != value.end() && minutes->is_number())
    quota.window_minutes = window_minutes_from(minutes->get<double>());
  return quota;
}

std::vector<Quota> quotas_of(const nlohmann::json& record) {
  std::vector<Quota> quotas;
  if (!record.is_object()) return quotas;
  const auto list = record.find("quotas");
  if (list == record.end() || !list->is_array()) return quotas;
  for (const auto& entry : *list) {
    // The limit counts accepted quotas, not entries, so malformed ones use up no places.
    if (quotas.size() == kMaxQuotas) break;
    if (auto quota = quota_from_json(entry)) quotas.push_back(std::move(*quota));
  }
  return quotas;
}

// Points into the caller's vector, so it holds only until that vector is changed or destroyed.
// Among duplicate ids the first wins.
const Quota* find_quota(const std::vector<Quota>& quotas, std::string_view id) {
  const auto found = std::find_if(quotas.begin(), quotas.end(),
                                  [id](const Quota& quota) { return quota.id == id; });
  return found == quotas.end() ? nullptr : &*found;
}

}  // namespace sorvane
