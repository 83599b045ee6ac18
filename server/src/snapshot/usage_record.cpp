#include "snapshot/usage_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sorvane {

std::optional<Provider> provider_from_name(std::string_view name) {
  for (const auto& entry : kProviders) {
    if (std::equal(name.begin(), name.end(), entry.key.begin(), entry.key.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return entry.provider;
  }
  return std::nullopt;
}

QuotaWindow settle(QuotaWindow window, Instant now) {
  if (window.resets_at && *window.resets_at <= now) return QuotaWindow{};
  return window;
}

std::string_view quota_status(double used_pct) {
  if (used_pct >= 100) return "EXHAUSTED";
  if (used_pct > 90) return "LOW";
  return "NORMAL";
}

namespace {

std::string instant_text(const std::optional<Instant>& instant) {
  return instant ? format_instant(*instant) : std::string();
}

// Tidy numbers: the pages round for display anyway, and fewer digits mean
// fewer events for changes nobody can see.
double tidy(double pct) {
  if (!std::isfinite(pct)) return 0;
  // Clamped first: a huge figure times 100 is infinite, which JSON writes as null.
  return std::round(std::clamp(pct, 0.0, 100.0) * 100) / 100;
}

}  // namespace

nlohmann::json record_json(Provider provider, const ProviderUsage& usage) {
  const ProviderInfo& meta = info(provider);
  nlohmann::json record = {
      {"provider", meta.display_name},
      {"rate_limit_pct", tidy(usage.primary.used_pct)},
      {"status", quota_status(usage.primary.used_pct)},
      {"reset_time", ""},
      {"resetsAt", instant_text(usage.primary.resets_at)},
  };
  if (meta.has_secondary_window) {
    record["rate_limit_pct_secondary"] = tidy(usage.secondary.used_pct);
    record["status_secondary"] = quota_status(usage.secondary.used_pct);
    record["reset_time_secondary"] = "";
    record["resetsAt_secondary"] = instant_text(usage.secondary.resets_at);
  }
  if (provider == Provider::codex) {
    record["reset_credits"] =
        usage.reset_credits ? nlohmann::json(*usage.reset_credits) : nlohmann::json(nullptr);
  }
  if (provider == Provider::antigravity) {
    record["ai_credits"] = usage.ai_credits;
    record["extraRateWindows"] = usage.extra_rate_windows;
    if (usage.available) record["available"] = *usage.available;
  }
  return record;
}

nlohmann::json default_record(Provider provider) {
  ProviderUsage usage;
  if (provider == Provider::antigravity) usage.ai_credits = 780;
  return record_json(provider, usage);
}

nlohmann::json default_snapshot() {
  nlohmann::json snapshot = nlohmann::json::object();
  for (const auto& entry : kProviders)
    snapshot[std::string(entry.key)] = default_record(entry.provider);
  return snapshot;
}

}  // namespace sorvane
