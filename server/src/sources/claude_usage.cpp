/*
 * Turns the usage answer into a list of quotas. Each member goes through bucket_quota, which finds
 * its used share and drops the member if there is none; the rest are sorted for display and cut to
 * kMaxQuotas. Shares are passed on as found, even above 100, so the caller has to clamp them.
 */
#include "sources/claude_usage.h"

#include <algorithm>
#include <cmath>

#include "snapshot/quota_catalog.h"

namespace sorvane {
namespace {

using nlohmann::ordered_json;

// Zero is a real figure and is returned as one, so an untouched bucket at 0 is kept; only an
// absent, non-numeric or non-finite value gives nullopt.
std::optional<double> finite_number(const ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<Instant> reset_of(const ordered_json& bucket) {
  const auto resets = bucket.find("resets_at");
  if (resets == bucket.end() || !resets->is_string()) return std::nullopt;
  return parse_instant(resets->get_ref<const std::string&>());
}

// Extra usage counts only while enabled; its share is its utilization, else
// the credits used of the monthly limit.
std::optional<double> extra_usage_share(const ordered_json& bucket) {
  const auto enabled = bucket.find("is_enabled");
  // Only the JSON boolean true counts; a 1 or the string "true" does not.
  if (enabled == bucket.end() || *enabled != true) return std::nullopt;
  if (const auto utilization = finite_number(bucket, "utilization")) return utilization;
  const auto used = finite_number(bucket, "used_credits");
  const auto limit = finite_number(bucket, "monthly_limit");
  // A limit of zero would make the division below meaningless.
  if (!used || !limit || *limit <= 0) return std::nullopt;
  // For example, 30 credits used of a limit of 120 give 25.
  return *used / *limit * 100;
}

std::optional<Quota> bucket_quota(const std::string& key, const ordered_json& bucket) {
  if (!bucket.is_object()) return std::nullopt;  // null: unused
  const auto used =
      key == kClaudeExtraUsage ? extra_usage_share(bucket) : finite_number(bucket, "utilization");
  if (!used) return std::nullopt;
  return Quota{key, claude_bucket_label(key), *used, reset_of(bucket),
               nominal_minutes(Provider::claude, key)};
}

}  // namespace

std::optional<ProviderUsage> parse_claude_usage(const ordered_json& answer) {
  if (!answer.is_object()) return std::nullopt;
  ProviderUsage usage;
  for (const auto& [key, bucket] : answer.items()) {
    if (auto quota = bucket_quota(key, bucket)) usage.quotas.push_back(std::move(*quota));
  }
  if (usage.quotas.empty()) return std::nullopt;
  std::stable_sort(usage.quotas.begin(), usage.quotas.end(), [](const Quota& a, const Quota& b) {
    return claude_bucket_rank(a.id) < claude_bucket_rank(b.id);
  });
  // Cut after sorting, so that what is dropped is the end of the display order and not the end of
  // the answer.
  if (usage.quotas.size() > kMaxQuotas) usage.quotas.resize(kMaxQuotas);
  return usage;
}

}  // namespace sorvane
