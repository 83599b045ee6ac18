#include "sources/source_factory.h"

#include "collectors/antigravity_source.h"
#include "collectors/claude_credentials.h"
#include "collectors/claude_source.h"
#include "collectors/codex_source.h"
#include "sources/demo_source.h"
#include "sources/file_source.h"

namespace sorvane {

std::vector<std::unique_ptr<UsageSource>> make_sources(const ServerConfig& config,
                                                       const UserEnvironment& environment,
                                                       RecordSink& sink, Logger& log) {
  std::vector<std::unique_ptr<UsageSource>> sources;
  for (const SourceConfig& source : config.sources) {
    switch (source.kind) {
      case SourceKind::demo:
        sources.push_back(std::make_unique<DemoSource>(sink, config.push_interval));
        break;
      case SourceKind::file:
        sources.push_back(std::make_unique<FileSource>(sink, log, source.path));
        break;
      case SourceKind::codex:
        sources.push_back(
            std::make_unique<CodexSource>(sink, log, environment.codex_home, source.poll_interval));
        break;
      case SourceKind::claude:
        sources.push_back(std::make_unique<ClaudeSource>(
            sink, log, claude_credentials_path(environment.claude_config_dir), source.api_base,
            source.poll_interval));
        break;
      case SourceKind::antigravity:
        sources.push_back(std::make_unique<AntigravitySource>(sink, log, source.poll_interval));
        break;
    }
  }
  return sources;
}

}  // namespace sorvane
