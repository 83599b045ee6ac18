/*
 * Turns the CLI's credentials file into either a usable token or the one reason there is none.
 * read_claude_credentials loads the file under a size cap and hands the text to
 * parse_claude_credentials, which touches no file and takes the current time from its caller.
 * Nothing is kept between calls, so a renewed login shows up at the next read.
 */
#include "sources/claude_credentials.h"

#include <nlohmann/json.hpp>

#include "core/file_read.h"
#include "core/json_text.h"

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
  const auto document = parse_json(text);
  // Text that does not parse, or whose top level is no object, is unreadable; a proper object
  // without the login is no_token.
  if (document.is_discarded() || !document.is_object()) return CredentialProblem::unreadable;
  const auto oauth = document.find("claudeAiOauth");
  if (oauth == document.end() || !oauth->is_object()) return CredentialProblem::no_token;
  const auto token = oauth->find("accessToken");
  if (token == oauth->end() || !token->is_string() || token->get<std::string>().empty())
    return CredentialProblem::no_token;
  ClaudeToken out{SecretText(token->get<std::string>()), std::nullopt};
  // The expiry is optional: if it is absent or not a number, the token is accepted and expires_at
  // stays empty.
  if (const auto expires = oauth->find("expiresAt"); expires != oauth->end() && expires->is_number()) {
    // Milliseconds since the epoch.
    out.expires_at = instant_from_unix(expires->get<double>() / 1000.0);
    // A token that expires exactly now is already refused.
    if (*out.expires_at <= now) return CredentialProblem::expired;
  }
  return out;
}

std::variant<ClaudeToken, CredentialProblem> read_claude_credentials(const std::filesystem::path& file,
                                                                     Instant now) {
  // A login file is a few hundred bytes; a FIFO, a device or a directory is none.
  constexpr std::size_t kMaxCredentialBytes = 256 * 1024;
  auto text = read_regular_file(file, kMaxCredentialBytes);
  // Every read error except a missing file is reported as unreadable.
  if (auto* error = std::get_if<FileReadError>(&text))
    return error->kind == FileReadError::Kind::missing ? CredentialProblem::missing : CredentialProblem::unreadable;
  return parse_claude_credentials(std::get<std::string>(text), now);
}

}  // namespace sorvane
