/*
 * Turns the CLI's stored login into either a token or one named problem, which describe puts into
 * words for the log. Reading a file settles whether it exists and opens, then hands its whole text
 * to the parser, which touches no disk. Expiry is judged against the time passed in, not the
 * clock.
 */
#include "collectors/claude_credentials.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace sorvane {

std::string_view describe(CredentialProblem problem) {
  switch (problem) {
    case CredentialProblem::missing:
      return "no Claude Code login found (credentials file missing)";
    case CredentialProblem::unreadable:
      return "the Claude Code credentials file cannot be read";
    case CredentialProblem::no_token:
      return "the Claude Code credentials hold no access token";
    case CredentialProblem::expired:
      return "the Claude Code access token has expired (running `claude` renews it)";
  }
  return "";
}

std::filesystem::path claude_credentials_path(const std::filesystem::path& claude_config_dir) {
  return claude_config_dir / ".credentials.json";
}

std::variant<ClaudeToken, CredentialProblem> parse_claude_credentials(std::string_view text,
                                                                      Instant now) {
  // With exceptions switched off, broken JSON comes back as a discarded value and ends as
  // unreadable.
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return CredentialProblem::unreadable;
  const auto oauth = document.find("claudeAiOauth");
  if (oauth == document.end() || !oauth->is_object()) return CredentialProblem::no_token;
  const auto token = oauth->find("accessToken");
  if (token == oauth->end() || !token->is_string() || token->get<std::string>().empty())
    return CredentialProblem::no_token;
  ClaudeToken out{SecretText(token->get<std::string>()), std::nullopt};
  if (const auto expires = oauth->find("expiresAt"); expires != oauth->end() && expires->is_number()) {
    // Milliseconds since the epoch.
    out.expires_at = instant_from_unix(expires->get<double>() / 1000.0);
    // A token that expires exactly now is already refused: 1700000000000 becomes second 1700000000
    // and fails from that second on. Without a numeric expiresAt the token is accepted and carries
    // no expiry.
    if (*out.expires_at <= now) return CredentialProblem::expired;
  }
  return out;
}

std::variant<ClaudeToken, CredentialProblem> read_claude_credentials(const std::filesystem::path& file,
                                                                     Instant now) {
  std::error_code error;
  // The error_code form does not throw; a lookup that fails gives false and so counts as missing.
  if (!std::filesystem::exists(file, error)) return CredentialProblem::missing;
  std::ifstream in(file, std::ios::binary);
  if (!in) return CredentialProblem::unreadable;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return parse_claude_credentials(text, now);
}

}  // namespace sorvane
