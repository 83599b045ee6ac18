#include "commands/open_provider_app.h"

#include <array>
#include <string_view>

namespace quenbry {
namespace {

struct ProviderApp {
  std::string_view provider;
  std::string_view app_name;
  std::string_view web_app;  // where the provider is reached without its desktop application
};

constexpr std::array<ProviderApp, 3> kProviderApps{{
    {"claude", "Claude", "https://claude.ai/"},
    {"codex", "Codex", "https://chatgpt.com/codex"},
    {"antigravity", "Antigravity", "https://antigravity.google/"},
}};

const ProviderApp* find_provider(std::string_view provider) {
  for (const ProviderApp& entry : kProviderApps) {
    if (entry.provider == provider) return &entry;
  }
  return nullptr;
}

}  // namespace

CommandReply open_provider_app(const std::string& provider, AppLauncher& launcher) {
  const ProviderApp* entry = find_provider(provider);
  if (entry == nullptr) return CommandReply::fail("unknown provider: " + provider);

  const std::string app_name(entry->app_name);
  if (auto launched = launcher.launch(app_name, std::string(entry->web_app)); !launched) {
    return CommandReply::fail("failed to open " + app_name + ": " + launched.error());
  }
  return CommandReply::ok();
}

}  // namespace quenbry
