/*
 * Turns a snapshot's JSON into checked quota samples, trusting neither the types nor the ranges in
 * it. quota_samples() walks the known providers, skips records without real figures, and has
 * sample_of() build each sample from small field readers that return nothing for a missing or
 * unusable value. A bad optional field therefore costs only that field, while a bad id or share
 * costs the whole quota.
 */
#include "history/snapshot_readings.h"

#include <algorithm>
#include <cmath>

namespace sorvane::history {
namespace {

using nlohmann::json;

// A leap year in minutes, 527040, which also keeps the rounded value well within an int.
constexpr double kMaxWindowMinutes = 366.0 * 24 * 60;

// The pointer refers into `object` and is valid only as long as that JSON lives.
const json* member(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> short_text(const json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  // The limit counts bytes, not characters, and a longer text is refused rather than cut.
  if (text.empty() || text.size() > kMaxQuotaTextBytes) return std::nullopt;
  return text;
}

std::optional<Instant> instant_field(const json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return parse_instant(value->get_ref<const std::string&>());
}

std::optional<int> window_field(const json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const double minutes = value->get<double>();
  // Checked before rounding, so 0.6 is refused although it would round to 1.
  if (!std::isfinite(minutes) || minutes < 1 || minutes > kMaxWindowMinutes) return std::nullopt;
  return static_cast<int>(std::lround(minutes));
}

std::optional<QuotaSample> sample_of(Provider provider, const json& quota, Instant at) {
  if (!quota.is_object()) return std::nullopt;
  auto id = short_text(member(quota, "id"));
  const json* used = member(quota, "used_pct");
  if (!id || !used || !used->is_number()) return std::nullopt;
  const double raw = used->get<double>();
  // NaN would pass through the clamp below unchanged, so it has to be refused first.
  if (!std::isfinite(raw)) return std::nullopt;
  Figure figure;
  // 104.2 becomes 100, and 33.3333 becomes 3333 / 100 = 33.33. Fixed decimals keep tiny
  // differences from looking like a changed figure.
  figure.used_pct = std::round(std::clamp(raw, 0.0, kLimitPct) * 100) / 100;
  figure.resets_at = instant_field(member(quota, "resets_at"));
  // The label falls back to a copy of the id, so this must come before the id is moved out below.
  figure.label = short_text(member(quota, "label")).value_or(*id);
  figure.window_minutes = window_field(member(quota, "window_minutes"));
  return QuotaSample{{provider, std::move(*id)}, std::move(figure), at};
}

}  // namespace

std::vector<QuotaSample> quota_samples(const json& snapshot, Instant received_at) {
  std::vector<QuotaSample> samples;
  if (!snapshot.is_object()) return samples;
  for (const auto& meta : kProviders) {
    const json* record = member(snapshot, std::string(meta.key).c_str());
    if (!record || !record->is_object()) continue;
    const json* demo = member(*record, "demo");
    const json* available = member(*record, "available");
    // Only an explicit `true` or `false` excludes a record; one that lacks these flags is read.
    if ((demo && *demo == true) || (available && *available == false)) continue;
    const json* quotas = member(*record, "quotas");
    if (!quotas || !quotas->is_array()) continue;
    const Instant at =
        std::min(instant_field(member(*record, "updated_at")).value_or(received_at), received_at);
    // Marks where this record's samples begin, so the cap and the search for duplicates cover this
    // record alone.
    const std::size_t first = samples.size();
    for (const json& quota : *quotas) {
      // Counts kept samples, so refused or repeated entries do not use up the allowance.
      if (samples.size() - first >= kMaxQuotasPerRecord) break;
      auto sample = sample_of(meta.provider, quota, at);
      // An id listed twice keeps its first figure.
      if (!sample ||
          std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end(),
                      [&](const QuotaSample& s) { return s.key == sample->key; }))
        continue;
      samples.push_back(std::move(*sample));
    }
  }
  return samples;
}

}  // namespace sorvane::history
