#pragma once
// `sorvane-server --probe CONFIG`: does any configured source have figures?
// Local look-ups only (files, the process table), no network, well under a second.
#include <string>
#include <vector>

#include "core/config.h"
#include "core/environment.h"

namespace sorvane {

struct ProbeResult {
  SourceKind source;
  bool has_data = false;
  std::string detail;
};

std::vector<ProbeResult> probe_sources(const ServerConfig& config, const UserEnvironment& environment);
// Prints one line per source; 0 when any has data, 1 otherwise.
int run_probe(const ServerConfig& config, const UserEnvironment& environment);

}  // namespace sorvane
