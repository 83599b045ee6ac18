#pragma once
// The user's folders as the environment names them, read once at start so that
// everything below takes plain paths (and tests can pass their own).
#include <filesystem>

namespace sorvane {

struct UserEnvironment {
  std::filesystem::path home;
  std::filesystem::path state_home;         // $XDG_STATE_HOME or ~/.local/state
  std::filesystem::path codex_home;         // $CODEX_HOME or ~/.codex
  std::filesystem::path claude_config_dir;  // $CLAUDE_CONFIG_DIR or ~/.claude
};

UserEnvironment read_user_environment();

}  // namespace sorvane
