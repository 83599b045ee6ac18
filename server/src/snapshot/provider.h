#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace sorvane {

// In the order the pages list them.
enum class Provider { claude, codex, antigravity };

struct ProviderInfo {
  Provider provider;
  std::string_view key;           // member name in the snapshot
  std::string_view display_name;  // the record's "provider" text
  bool has_secondary_window;
};

inline constexpr std::array<ProviderInfo, 3> kProviders{{
    {Provider::claude, "claude", "Claude", true},
    {Provider::codex, "codex", "Codex", false},
    {Provider::antigravity, "antigravity", "Antigravity", true},
}};

constexpr const ProviderInfo& info(Provider provider) {
  return kProviders[static_cast<std::size_t>(provider)];
}

std::optional<Provider> provider_from_name(std::string_view name);

}  // namespace sorvane
