/*
 * Asks each configured source's kind whether it has data, in config order; run_probe prints the
 * findings and turns them into an exit status.
 */
#include "app/probe.h"

#include <cstdio>

#include "sources/source_kinds.h"

namespace sorvane {

std::vector<ProbeResult> probe_sources(const ServerConfig& config, const UserEnvironment& environment) {
  std::vector<ProbeResult> results;
  for (const auto& source : config.sources) {
    ProbeFinding found = kind_info(source.kind).probe(source, environment);
    results.push_back({source.kind, found.has_data, std::move(found.detail)});
  }
  return results;
}

int run_probe(const ServerConfig& config, const UserEnvironment& environment) {
  bool any = false;
  for (const auto& result : probe_sources(config, environment)) {
    std::printf("%s: %s (%s)\n", std::string(source_kind_name(result.source)).c_str(),
                result.has_data ? "data" : "none", result.detail.c_str());
    // Accumulates instead of returning at the first hit, so later sources still get their line; an
    // empty config ends with 1.
    any |= result.has_data;
  }
  return any ? 0 : 1;
}

}  // namespace sorvane
