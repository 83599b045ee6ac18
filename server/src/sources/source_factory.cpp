#include "sources/source_factory.h"

#include "sources/demo_source.h"
#include "sources/file_source.h"

namespace sorvane {

std::vector<std::unique_ptr<UsageSource>> make_sources(const ServerConfig& config,
                                                       const UserEnvironment& environment,
                                                       RecordSink& sink, Logger& log) {
  (void)environment;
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
      case SourceKind::claude:
      case SourceKind::antigravity:
        break;
    }
  }
  return sources;
}

}  // namespace sorvane
