#pragma once
// The access token of the Claude Code CLI's own login, read (never written,
// refreshed or copied elsewhere) from its credentials file.
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "core/time_text.h"
#include "sources/secret_text.h"

namespace sorvane {

struct ClaudeToken {
  SecretText access_token;
  std::optional<Instant> expires_at;
};

enum class CredentialProblem { missing, unreadable, no_token, expired };

std::string_view describe(CredentialProblem problem);

std::filesystem::path claude_credentials_path(const std::filesystem::path& claude_config_dir);
std::variant<ClaudeToken, CredentialProblem> parse_claude_credentials(std::string_view text, Instant now);
std::variant<ClaudeToken, CredentialProblem> read_claude_credentials(const std::filesystem::path& file,
                                                                     Instant now);

}  // namespace sorvane
