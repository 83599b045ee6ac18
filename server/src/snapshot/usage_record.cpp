/*
 * Turns typed usage into the JSON record and back-fills defaults by sending an almost empty usage
 * down the same path, so default and real records are built alike. The quota list comes first,
 * then the positional fields derived from it, then the fields that belong to one provider.
 */
#include "snapshot/usage_record.h"

#include <algorithm>
#include <cctype>

#include "snapshot/legacy_fields.h"

namespace sorvane {

std::optional<Provider> provider_from_name(std::string_view name) {
  for (const auto& entry : kProviders) {
    // Only the given name is lowercased, so the match relies on lower-case keys. Passing both ends
    // makes a mere prefix of a key fail.
    if (std::equal(name.begin(), name.end(), entry.key.begin(), entry.key.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return entry.provider;
  }
  return std::nullopt;
}

ProviderUsage settle_usage(ProviderUsage usage, Instant now) {
  settle(usage.quotas, now);
  return usage;
}

nlohmann::json record_json(Provider provider, const ProviderUsage& usage) {
  nlohmann::json quotas = nlohmann::json::array();
  for (const Quota& quota : usage.quotas) quotas.push_back(quota_json(quota));
  nlohmann::json record = {
      {"provider", info(provider).display_name},
      {"quotas", std::move(quotas)},
  };
  write_legacy_fields(provider, usage.quotas, {}, record);
  if (provider == Provider::codex) {
    // Unset reset credits are written as null and keep their key, while unset credits leave theirs
    // out.
    record["reset_credits"] =
        usage.reset_credits ? nlohmann::json(*usage.reset_credits) : nlohmann::json(nullptr);
    if (usage.credits) record["credits"] = *usage.credits;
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
