#include "app/probe.h"

#include <unistd.h>

#include <cstdio>

#include "collectors/claude_credentials.h"
#include "collectors/codex_logs.h"
#include "collectors/language_server_process.h"
#include "core/file_read.h"
#include "snapshot/snapshot_file.h"

namespace sorvane {
namespace {

ProbeResult probe(const SourceConfig& source, const UserEnvironment& environment) {
  ProbeResult result{source.kind, false, {}};
  switch (source.kind) {
    case SourceKind::demo:
      result = {source.kind, true, "scripted figures"};
      break;
    case SourceKind::file: {
      const auto text = read_regular_file(source.path, kMaxSnapshotFileBytes);
      const auto* content = std::get_if<std::string>(&text);
      const bool usable = content && parse_snapshot_file(*content).ok();
      result = {source.kind, usable, usable ? source.path.string() : "no usable " + source.path.string()};
      break;
    }
    case SourceKind::codex: {
      const auto sessions = environment.codex_home / "sessions";
      const bool found = newest_reading(recent_rollout_files(sessions)).has_value();
      result = {source.kind, found,
                (found ? "rate limits in " : "no rate limits in ") + sessions.string()};
      break;
    }
    case SourceKind::claude: {
      const auto file = claude_credentials_path(environment.claude_config_dir);
      const auto credentials = read_claude_credentials(file, to_instant(Clock::now()));
      const auto* problem = std::get_if<CredentialProblem>(&credentials);
      result = {source.kind, problem == nullptr,
                problem ? std::string(describe(*problem)) : "a login in " + file.string()};
      break;
    }
    case SourceKind::antigravity: {
      const bool running = find_language_server("/proc", ::getuid()).has_value();
      result = {source.kind, running, running ? "its language server is running" : "not running"};
      break;
    }
  }
  return result;
}

}  // namespace

std::vector<ProbeResult> probe_sources(const ServerConfig& config, const UserEnvironment& environment) {
  std::vector<ProbeResult> results;
  for (const auto& source : config.sources) results.push_back(probe(source, environment));
  return results;
}

int run_probe(const ServerConfig& config, const UserEnvironment& environment) {
  bool any = false;
  for (const auto& result : probe_sources(config, environment)) {
    std::printf("%s: %s (%s)\n", std::string(source_kind_name(result.source)).c_str(),
                result.has_data ? "data" : "none", result.detail.c_str());
    any |= result.has_data;
  }
  return any ? 0 : 1;
}

}  // namespace sorvane
