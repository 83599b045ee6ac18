#pragma once
// Finding the running Antigravity application's local language server: its
// process, the CSRF token on its command line and the ports it listens on.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/secret_text.h"

namespace sorvane {

struct LanguageServerArgs {
  SecretText csrf_token;
  std::optional<std::uint16_t> extension_server_port;
};

// Antigravity's language server, told apart from other Codeium-based editors'
// by its data folder or its install path; nullopt for any other command line.
std::optional<LanguageServerArgs> parse_language_server_args(const std::vector<std::string>& argv);

struct TcpListener {
  std::uint16_t port = 0;
  unsigned long inode = 0;
};
// Listening sockets in /proc/net/tcp or tcp6 text.
std::vector<TcpListener> parse_proc_net_tcp(std::string_view text);

struct LanguageServer {
  pid_t pid = 0;
  LanguageServerArgs args;
  std::vector<std::uint16_t> listening_ports;  // sockets this very process holds
};

// Only processes of `uid` are considered: another user's server is none of ours.
std::optional<LanguageServer> find_language_server(const std::filesystem::path& proc_root, uid_t uid);

}  // namespace sorvane
