/*
 * Looks the provider up in the fixed table and hands that entry to the launcher, so a page picks
 * among known entries and never supplies a name or address of its own.
 */
#include "commands/open_provider_app.h"

#include "common/providers.h"

namespace quenbry {

CommandReply open_provider_app(const std::string& provider, AppLauncher& launcher) {
  const Provider* entry = find_provider(provider);
  if (entry == nullptr) return CommandReply::fail("unknown provider: " + provider);

  const std::string app_name(entry->name);
  if (auto launched = launcher.launch(app_name, std::string(entry->web_app)); !launched) {
    return CommandReply::fail("failed to open " + app_name + ": " + launched.error());
  }
  return CommandReply::ok();
}

}  // namespace quenbry
