#pragma once
// The positional fields records carried before quotas had names
// (rate_limit_pct, resetsAt, status, pace and their _secondary twins), in both
// directions: derived from the quota list for old pages and peers, and a list
// made from them for records that come without one.
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "snapshot/provider.h"
#include "snapshot/quota.h"

namespace sorvane {

// "NORMAL", "LOW" (under 10 % left) or "EXHAUSTED"; the pages do not read it.
std::string_view quota_status(double used_pct);

// Sets the positional fields from the record's `quotas` (each quota's `pace`
// included) by the ring rule: the plain fields are the main ring, the
// _secondary ones the second ring. Antigravity keeps its old crossing instead
// (plain = the claude pool, _secondary = the gemini pool). Without a ring the
// figures are 0 and "".
void write_legacy_fields(Provider provider, nlohmann::json& record);
// The same from the record's quotas as already read, with each one's pace
// (`paces` empty, or one per quota).
void write_legacy_fields(Provider provider, const std::vector<Quota>& quotas,
                         const std::vector<nlohmann::json>& paces, nlohmann::json& record);

// The quota list of a record that has none, from its positional fields:
// claude -> five_hour + seven_day, codex -> five_hour (+ weekly when it has
// _secondary fields), antigravity -> gemini (_secondary) + claude (plain).
nlohmann::json quotas_from_legacy(Provider provider, const nlohmann::json& record);

// Gives a record without a `quotas` list the one its positional fields describe.
void complete_quotas(Provider provider, nlohmann::json& record);

}  // namespace sorvane
