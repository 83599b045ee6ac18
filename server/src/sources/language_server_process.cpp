#include "sources/language_server_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

#include "core/file_read.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "--name value" or "--name=value".
std::optional<std::string> flag_value(const std::vector<std::string>& argv, std::string_view name) {
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == name && i + 1 < argv.size()) return argv[i + 1];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=')
      return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> port_value(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value == 0 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Process files: a command line, or a socket table that can be long on a busy machine.
std::string read_text(const fs::path& file) {
  constexpr std::size_t kMaxProcFileBytes = 16 * 1024 * 1024;
  auto text = read_regular_file(file, kMaxProcFileBytes);
  auto* content = std::get_if<std::string>(&text);
  return content ? std::move(*content) : std::string();
}

std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\0', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::vector<std::uint16_t> listening_ports(const fs::path& process_dir) {
  std::set<unsigned long> inodes;
  std::error_code error;
  for (fs::directory_iterator it(process_dir / "fd", error), end; !error && it != end; it.increment(error)) {
    const std::string target = fs::read_symlink(it->path(), error).string();
    if (error) {
      error.clear();
      continue;
    }
    if (target.rfind("socket:[", 0) == 0) inodes.insert(std::stoul(target.substr(8)));
  }
  std::set<std::uint16_t> ports;
  for (const char* table : {"net/tcp", "net/tcp6"}) {
    for (const auto& listener : parse_proc_net_tcp(read_text(process_dir / table)))
      if (inodes.count(listener.inode)) ports.insert(listener.port);
  }
  return {ports.begin(), ports.end()};
}

}  // namespace

std::optional<LanguageServerArgs> parse_language_server_args(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  const std::string program = lower(argv[0]);
  const std::string name = fs::path(program).filename().string();
  if (name.rfind("language_server", 0) != 0) return std::nullopt;
  const auto data_dir = flag_value(argv, "--app_data_dir");
  const bool antigravity = (data_dir && lower(*data_dir).find("antigravity") != std::string::npos) ||
                           program.find("antigravity") != std::string::npos;
  if (!antigravity) return std::nullopt;
  const auto token = flag_value(argv, "--csrf_token");
  if (!token || token->empty()) return std::nullopt;
  return LanguageServerArgs{SecretText(*token), port_value(flag_value(argv, "--extension_server_port"))};
}

std::vector<TcpListener> parse_proc_net_tcp(std::string_view text) {
  // "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode"
  std::vector<TcpListener> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode))
      continue;
    if (state != "0A") continue;  // LISTEN
    const auto colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    unsigned port = 0;
    unsigned long node = 0;
    const auto port_text = std::string_view(local).substr(colon + 1);
    if (std::from_chars(port_text.data(), port_text.data() + port_text.size(), port, 16).ec != std::errc() ||
        std::from_chars(inode.data(), inode.data() + inode.size(), node).ec != std::errc())
      continue;
    out.push_back({static_cast<std::uint16_t>(port), node});
  }
  return out;
}

std::optional<LanguageServer> find_language_server(const fs::path& proc_root, uid_t uid) {
  std::error_code error;
  for (fs::directory_iterator it(proc_root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    struct stat info {};
    if (::stat(it->path().c_str(), &info) != 0 || info.st_uid != uid) continue;
    auto args = parse_language_server_args(split_nul(read_text(it->path() / "cmdline")));
    if (!args) continue;
    LanguageServer server{static_cast<pid_t>(std::stol(name)), std::move(*args), {}};
    server.listening_ports = listening_ports(it->path());
    return server;
  }
  return std::nullopt;
}

}  // namespace sorvane
