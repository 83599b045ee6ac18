#include "snapshot/provider_status.h"

#include "snapshot/legacy_fields.h"
#include "snapshot/quota.h"
#include "snapshot/usage_record.h"

namespace sorvane {

bool is_stale(Instant updated_at, std::chrono::seconds stale_after, Instant now) {
  return stale_after.count() > 0 && now - updated_at > stale_after;
}

Instant stale_from(Instant updated_at, std::chrono::seconds stale_after) {
  return updated_at + stale_after + std::chrono::seconds(1);
}

void ProviderStatus::record_history(const nlohmann::json& record, Instant at) {
  const std::vector<Quota> quotas = quotas_of(record);
  for (auto it = histories.begin(); it != histories.end();)
    it = find_quota(quotas, it->first) ? std::next(it) : histories.erase(it);
  for (const Quota& quota : quotas) histories[quota.id].add(at, quota.used_pct, quota.resets_at);
}

nlohmann::json status_record(Provider provider, const nlohmann::json& record,
                             const ProviderStatus& status, Instant now) {
  nlohmann::json out;
  if (!status.updated_at) {
    out = default_record(provider);
    out["available"] = false;
    out["reason"] = !status.expected                ? std::string(kNoSourceReason)
                    : status.missing_reason.empty() ? std::string(kStartingReason)
                                                    : status.missing_reason;
    out["updated_at"] = "";
    out["stale"] = false;
  } else {
    out = record;
    const auto available = out.find("available");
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
    if (auto quotas = out.find("quotas"); quotas != out.end() && quotas->is_array()) {
      for (auto& quota : *quotas) {
        const auto id = quota.is_object() ? quota.find("id") : quota.end();
        if (id == quota.end() || !id->is_string()) continue;
        const auto history = status.histories.find(id->get_ref<const std::string&>());
        quota["pace"] = history == status.histories.end()
                            ? nlohmann::json(nullptr)
                            : pace_json(history->second.pace(*status.updated_at));
      }
    }
  }
  write_legacy_fields(provider, out);
  if (status.expected && status.expected->demo) out["demo"] = true;
  return out;
}

}  // namespace sorvane
