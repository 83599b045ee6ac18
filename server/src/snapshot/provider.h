#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace sorvane {

// In the order the pages list them.
enum class Provider { claude, codex, antigravity };

// Which of a provider's named quotas the orb draws as rings.
enum class RingStyle {
  // A short window as the main ring, the weekly one beside it (Claude, Codex).
  short_and_weekly,
  // Its pools, in list order (Antigravity).
  pools,
};

struct ProviderInfo {
  Provider provider;
  std::string_view key;           // member name in the snapshot
  std::string_view display_name;  // the record's "provider" text
  RingStyle ring_style;
  // Every quota may become a ring; otherwise only the catalog's ring candidates.
  bool every_quota_is_ring_candidate;
  // The quotas behind the old positional fields of a record that lists none:
  // rate_limit_pct / resetsAt and the _secondary pair.
  std::string_view legacy_plain_id;
  std::string_view legacy_secondary_id;
  // The legacy fields name those quotas whatever the rings are (Antigravity's
  // crossing, kept for peers that read it).
  bool legacy_fields_by_id;
  // The _secondary fields are there even without a second ring (old pages read them).
  bool always_secondary;
};

inline constexpr std::array<ProviderInfo, 3> kProviders{{
    {Provider::claude, "claude", "Claude", RingStyle::short_and_weekly, false, "five_hour",
     "seven_day", false, true},
    {Provider::codex, "codex", "Codex", RingStyle::short_and_weekly, true, "five_hour", "weekly",
     false, false},
    {Provider::antigravity, "antigravity", "Antigravity", RingStyle::pools, true, "claude",
     "gemini", true, true},
}};

constexpr const ProviderInfo& info(Provider provider) {
  return kProviders[static_cast<std::size_t>(provider)];
}

std::optional<Provider> provider_from_name(std::string_view name);

}  // namespace sorvane
