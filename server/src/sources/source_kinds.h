#pragma once
// The kinds of source a configuration may name, in one table: the keys each
// takes, the providers it feeds, its poll period, where it reads, how it is
// built and how `--probe` looks for its data.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/environment.h"
#include "snapshot/provider.h"
#include "snapshot/provider_status.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;
class RecordSink;

// What building a source may use.
struct SourceContext {
  const ServerConfig& config;
  const UserEnvironment& environment;
  RecordSink& sink;
  Logger& log;
};

// What a local look (files, the process table; no network) finds.
struct ProbeFinding {
  bool has_data = false;
  std::string detail;
};

struct SourceKindInfo {
  SourceKind kind;
  std::string_view name;             // its "type" in the configuration
  std::string_view label;            // what a person calls it ("Sign-in file")
  std::optional<Provider> provider;  // none: a whole snapshot, all three
  bool takes_path;
  bool takes_api_base;
  // The least poll period a configuration may ask for, and the default; zero
  // for kinds that do not poll ("poll_seconds" is then no key of theirs).
  std::chrono::milliseconds min_poll;
  std::chrono::milliseconds default_poll;
  // Figures older than this are stale; zero: three polls (the demo: three pushes).
  std::chrono::minutes stale_after;
  bool demo;
  // Where it reads; empty when it has no place.
  std::filesystem::path (*place)(const SourceConfig&, const UserEnvironment&);
  std::unique_ptr<UsageSource> (*make)(const SourceConfig&, const SourceContext&);
  ProbeFinding (*probe)(const SourceConfig&, const UserEnvironment&);
};

const SourceKindInfo& kind_info(SourceKind kind);
const SourceKindInfo* kind_named(std::string_view name);
std::string_view source_kind_name(SourceKind kind);

// The providers a configured source feeds, in the pages' order.
std::vector<Provider> providers_fed(const SourceConfig& source);
// The configured poll period, or the kind's default.
std::chrono::milliseconds poll_interval(const SourceConfig& source);

struct ProviderExpectation {
  Provider provider;
  SourceExpectation expectation;
};

// Which providers a configured source feeds, and when their figures go stale.
std::vector<ProviderExpectation> source_expectations(const SourceConfig& source,
                                                     std::chrono::milliseconds push_interval);

}  // namespace sorvane
