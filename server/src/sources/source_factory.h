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

std::vector<std::unique_ptr<UsageSource>> make_sources(const ServerConfig& config,
                                                       const UserEnvironment& environment,
                                                       RecordSink& sink, Logger& log);

}  // namespace sorvane
