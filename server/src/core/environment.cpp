/*
 * Resolves the user's folders from environment variables, falling back to paths under the home
 * folder.
 */
#include "core/environment.h"

#include <glib.h>

#include <cstdlib>

namespace sorvane {
namespace {

std::filesystem::path from_env(const char* name, const std::filesystem::path& fallback) {
  const char* value = std::getenv(name);
  // Relative values are ignored, as the XDG rules ask.
  if (value && *value && std::filesystem::path(value).is_absolute()) return value;
  return fallback;
}

}  // namespace

UserEnvironment read_user_environment() {
  const char* home_env = std::getenv("HOME");
  // An empty HOME counts as unset, and GLib's answer is used instead; this comes first because the
  // three defaults below are built on it.
  const std::filesystem::path home =
      home_env && *home_env ? std::filesystem::path(home_env) : g_get_home_dir();
  return UserEnvironment{
      .home = home,
      .state_home = from_env("XDG_STATE_HOME", home / ".local" / "state"),
      .codex_home = from_env("CODEX_HOME", home / ".codex"),
      .claude_config_dir = from_env("CLAUDE_CONFIG_DIR", home / ".claude"),
  };
}

}  // namespace sorvane
