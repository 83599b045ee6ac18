#include "snapshot/provider_status.h"

#include "snapshot/usage_record.h"

namespace sorvane {

bool is_stale(Instant updated_at, std::chrono::seconds stale_after, Instant now) {
  return stale_after.count() > 0 && now - updated_at > stale_after;
}

Instant stale_from(Instant updated_at, std::chrono::seconds stale_after) {
  return updated_at + stale_after + std::chrono::seconds(1);
}

std::optional<QuotaReading> quota_reading(const nlohmann::json& record, bool secondary) {
  const char* pct_key = secondary ? "rate_limit_pct_secondary" : "rate_limit_pct";
  const char* reset_key = secondary ? "resetsAt_secondary" : "resetsAt";
  if (!record.is_object()) return std::nullopt;
  const auto pct = record.find(pct_key);
  if (pct == record.end() || !pct->is_number()) return std::nullopt;
  QuotaReading reading{pct->get<double>(), std::nullopt};
  const auto reset = record.find(reset_key);
  if (reset != record.end() && reset->is_string())
    reading.resets_at = parse_instant(reset->get<std::string>());
  return reading;
}

nlohmann::json status_record(Provider provider, const nlohmann::json& record,
                             const ProviderStatus& status, Instant now) {
  const bool has_secondary = info(provider).has_secondary_window;
  nlohmann::json out;
  if (!status.updated_at) {
    out = default_record(provider);
    out["available"] = false;
    out["reason"] = !status.expected                ? std::string(kNoSourceReason)
                    : status.missing_reason.empty() ? std::string(kStartingReason)
                                                    : status.missing_reason;
    out["updated_at"] = "";
    out["stale"] = false;
    out["pace"] = nullptr;
    if (has_secondary) out["pace_secondary"] = nullptr;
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
    out["pace"] = pace_json(status.primary.pace(*status.updated_at));
    if (has_secondary) out["pace_secondary"] = pace_json(status.secondary.pace(*status.updated_at));
  }
  if (status.expected && status.expected->demo) out["demo"] = true;
  return out;
}

}  // namespace sorvane
