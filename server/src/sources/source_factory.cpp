/*
 * Turns each configured source into the object that runs it, and into the age at which its figures
 * count as stale. Both public functions switch on the source kind, so a new kind needs a case in
 * each: without one, source_expectations returns an empty list and make_sources leaves the entry
 * out.
 */
#include "sources/source_factory.h"

#include "collectors/antigravity_source.h"
#include "collectors/claude_credentials.h"
#include "collectors/claude_source.h"
#include "collectors/codex_source.h"
#include "sources/demo_source.h"
#include "sources/file_source.h"

namespace sorvane {
namespace {

constexpr int kPollsBeforeStale = 3;
constexpr std::chrono::minutes kFileStaleAfter{10};

// Rounded up to whole seconds, so that a short interval does not become zero: 100 ms gives 300 ms
// and then 1 s.
std::chrono::seconds polls(std::chrono::milliseconds interval) {
  return std::chrono::ceil<std::chrono::seconds>(interval * kPollsBeforeStale);
}

// Zero or less counts as not configured.
std::chrono::milliseconds or_default(std::chrono::milliseconds configured, std::chrono::seconds fallback) {
  return configured.count() > 0 ? configured : std::chrono::milliseconds(fallback);
}

}  // namespace

std::vector<ProviderExpectation> source_expectations(const SourceConfig& source,
                                                     std::chrono::milliseconds push_interval) {
  // For kinds that feed every provider: the same expectation is repeated for each entry of
  // kProviders.
  auto all = [](SourceExpectation expectation) {
    std::vector<ProviderExpectation> out;
    for (const auto& meta : kProviders) out.push_back({meta.provider, expectation});
    return out;
  };
  switch (source.kind) {
    case SourceKind::demo:
      return all({polls(push_interval), true});
    case SourceKind::file:
      return all({kFileStaleAfter, false});
    case SourceKind::codex:
      return {{Provider::codex, {polls(or_default(source.poll_interval, CodexSource::kDefaultPoll)), false}}};
    case SourceKind::claude:
      // The default is also the floor here: a shorter configured interval is raised to it, and
      // zero ends up there too, so or_default is not needed.
      return {{Provider::claude,
               {polls(std::max<std::chrono::milliseconds>(source.poll_interval, ClaudeSource::kDefaultPoll)), false}}};
    case SourceKind::antigravity:
      return {{Provider::antigravity,
               {polls(or_default(source.poll_interval, AntigravitySource::kDefaultPoll)), false}}};
  }
  return {};
}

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
        // The interval goes in as configured, possibly zero, whereas the stale age above is worked
        // out from the default in that case.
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
  // The sources are in configuration order, and start has not been called on them here.
  return sources;
}

}  // namespace sorvane
