#pragma once
// Builds the configured sources, each feeding the snapshot model.
#include <memory>
#include <vector>

#include "core/config.h"
#include "core/environment.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

struct ProviderExpectation {
  Provider provider;
  SourceExpectation expectation;
};

// Which providers a configured source feeds, and when their figures go stale:
// after three of the source's polls, or ten minutes for a file.
std::vector<ProviderExpectation> source_expectations(const SourceConfig& source,
                                                     std::chrono::milliseconds push_interval);

std::vector<std::unique_ptr<UsageSource>> make_sources(const ServerConfig& config,
                                                       const UserEnvironment& environment,
                                                       RecordSink& sink, Logger& log);

}  // namespace sorvane
