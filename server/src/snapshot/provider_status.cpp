/*
 * Builds the published form of a record on a copy, from its figures and the status kept beside
 * them. record_history feeds each reading into one history per quota id; status_record later asks
 * those histories for a pace and puts it into the quota entries, then into the positional fields.
 * Without an updated_at the default record is used and the histories are not consulted.
 */
#include "snapshot/provider_status.h"

#include <map>

#include "snapshot/legacy_fields.h"
#include "snapshot/quota.h"
#include "snapshot/usage_record.h"

namespace sorvane {

bool is_stale(Instant updated_at, std::chrono::seconds stale_after, Instant now) {
  return stale_after.count() > 0 && now - updated_at > stale_after;
}

// With 12:00:00 and a limit of 60 s, is_stale is still false at 12:01:00, so the answer is
// 12:01:01.
Instant stale_from(Instant updated_at, std::chrono::seconds stale_after) {
  return updated_at + stale_after + std::chrono::seconds(1);
}

void ProviderStatus::record_history(const nlohmann::json& record, Instant at) {
  const std::vector<Quota> quotas = quotas_of(record);
  // Erasing invalidates the current iterator, so the loop goes on from the one erase returns. A
  // record without a readable list empties the map.
  for (auto it = histories.begin(); it != histories.end();)
    it = find_quota(quotas, it->first) ? std::next(it) : histories.erase(it);
  for (const Quota& quota : quotas) histories[quota.id].add(at, quota.used_pct, quota.resets_at);
}

nlohmann::json status_record(Provider provider, const nlohmann::json& record,
                             const ProviderStatus& status, Instant now) {
  nlohmann::json out;
  if (!status.updated_at) {
    // The default record comes with its positional fields.
    out = default_record(provider);
    out["available"] = false;
    // No configured source comes first, then a source that has given no reason yet, then the
    // reason it gave.
    out["reason"] = !status.expected                ? std::string(kNoSourceReason)
                    : status.missing_reason.empty() ? std::string(kStartingReason)
                                                    : status.missing_reason;
    out["updated_at"] = "";
    out["stale"] = false;
  } else {
    out = record;
    const auto available = out.find("available");
    // Figures that say nothing about availability count as available; a record that says false
    // keeps it, and its own reason wins over the status's.
    if (available == out.end()) {
      out["available"] = true;
    } else if (*available == false && !out.contains("reason") && !status.missing_reason.empty()) {
      out["reason"] = status.missing_reason;
    }
    out["updated_at"] = format_instant(*status.updated_at);
    const bool stale =
        status.expected && is_stale(*status.updated_at, status.expected->stale_after, now);
    out["stale"] = stale;
    // Stale figures say why the source could not renew them, when it knows.
    if (stale && !out.contains("reason") && !status.missing_reason.empty())
      out["reason"] = status.missing_reason;
    // Each quota's pace, once: into its entry, and from there into the positional fields.
    std::map<std::string, nlohmann::json, std::less<>> paces_by_id;
    if (auto quotas = out.find("quotas"); quotas != out.end() && quotas->is_array()) {
      for (auto& quota : *quotas) {
        const auto id = quota.is_object() ? quota.find("id") : quota.end();
        if (id == quota.end() || !id->is_string()) continue;
        const std::string& key = id->get_ref<const std::string&>();
        // A repeated id reuses the pace worked out for its first entry; an id without a history
        // keeps the null one.
        auto [pace, added] = paces_by_id.try_emplace(key);
        if (added) {
          // Measured up to updated_at, not now, so time passing alone does not lower the pace of
          // figures that were not renewed.
          const auto history = status.histories.find(key);
          if (history != status.histories.end())
            pace->second = pace_json(history->second.pace(*status.updated_at));
        }
        quota["pace"] = pace->second;
      }
    }
    // quotas_of skips invalid entries and stops at kMaxQuotas, so positions may differ from the
    // list's and the paces are matched by id.
    const std::vector<Quota> quotas = quotas_of(out);
    std::vector<nlohmann::json> paces;
    for (const Quota& quota : quotas) paces.push_back(paces_by_id[quota.id]);
    write_legacy_fields(provider, quotas, paces, out);
  }
  if (status.expected && status.expected->demo) out["demo"] = true;
  return out;
}

}  // namespace sorvane
