#pragma once
// GET (or HEAD) /api/sources: each provider's source on this machine, under the
// event stream's origin rules (sources/source_report.h has the answer's form).
#include <libsoup/soup.h>

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class SourceSet;

inline constexpr std::string_view kSourcesPath = "/api/sources";

// `sources` null: none built yet (503).
void serve_sources(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                   const SourceSet* sources);

}  // namespace sorvane
