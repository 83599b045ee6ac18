#pragma once
// The named quotas of a snapshot as the history takes them: real figures only
// (no demo, nothing from a provider without figures), every field checked.
#include <nlohmann/json.hpp>
#include <vector>

#include "history/quota_sample.h"

namespace sorvane::history {

// Bounds on what one record may add to the catalogue of quotas.
inline constexpr std::size_t kMaxQuotasPerRecord = 32;
inline constexpr std::size_t kMaxQuotaTextBytes = 64;

// Each quota's figure, timed by its record's `updated_at` (never later than
// `received_at`, which stands in when the record gives no usable time).
std::vector<QuotaSample> quota_samples(const nlohmann::json& snapshot, Instant received_at);

}  // namespace sorvane::history
