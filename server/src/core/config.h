#pragma once
// The service's configuration file: what it serves, where and from which sources.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "native/result.h"

namespace sorvane {

using support::fail;
using support::Result;

inline constexpr std::string_view kShellOrigin = "quenbry://localhost";
inline constexpr int kDefaultHistoryRetentionDays = 400;

enum class SourceKind { demo, file, codex, claude, antigravity };

struct SourceConfig {
  SourceKind kind = SourceKind::demo;
  std::filesystem::path path;  // file: the snapshot file
  std::string api_base;        // claude: where /api/oauth/usage lives
  std::chrono::milliseconds poll_interval{0};  // polling kinds; zero picks the kind's default
};

struct ServerConfig {
  std::uint16_t port = 8000;
  std::chrono::milliseconds push_interval{1000};
  std::chrono::milliseconds keepalive_interval{15000};
  std::vector<std::string> allowed_origins{std::string(kShellOrigin)};
  std::filesystem::path video;  // empty: the video answers 404
  std::size_t client_queue_bytes = 1024 * 1024;
  std::vector<SourceConfig> sources;
  // Usage history: "history" moves it (a path) or turns it off (false or null).
  bool history_enabled = true;
  std::filesystem::path history_path;  // empty: in the state folder
  int history_retention_days = kDefaultHistoryRetentionDays;
  // Things worth a line in the log that do not stop the service.
  std::vector<std::string> warnings;
};

// The configuration, or one clear line on what is wrong with it. Relative paths in
// the file are taken from config_dir, the file's own folder.
Result<ServerConfig> parse_config(std::string_view text, const std::filesystem::path& config_dir);
Result<ServerConfig> load_config(const std::filesystem::path& file);

// The largest configuration file read; anything bigger is not one.
inline constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

}  // namespace sorvane
