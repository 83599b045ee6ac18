#pragma once
// The providers the shell knows, in the order they are shown.
#include <array>
#include <string_view>

namespace quenbry {

struct Provider {
  std::string_view key;      // as pages, commands and window labels name it
  std::string_view name;     // as the user reads it
  std::string_view web_app;  // where it is reached without its desktop application
};

inline constexpr std::array<Provider, 3> kProviders{{
    {"claude", "Claude", "https://claude.ai/"},
    {"codex", "Codex", "https://chatgpt.com/codex"},
    {"antigravity", "Antigravity", "https://antigravity.google/"},
}};

inline const Provider* find_provider(std::string_view key) {
  for (const Provider& provider : kProviders)
    if (provider.key == key) return &provider;
  return nullptr;
}

}  // namespace quenbry
