#pragma once
// What the service can say of each provider's source on this machine: the kind
// of source, where it reads and how it is doing. Paths only, with the home
// folder as "~"; never a token, a key or a command line.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "snapshot/provider.h"
#include "sources/usage_source.h"

namespace sorvane {

struct SourceReport {
  Provider provider;
  std::string_view source;  // "Sign-in file", "Session logs", …
  std::string where;        // "" when the source has no place
  SourceState state;
};

// The report of a provider that no configured source feeds.
SourceReport unconfigured_report(Provider provider);

// `path` with the home folder shown as "~" (only a whole leading folder).
std::string home_relative(const std::filesystem::path& path, const std::filesystem::path& home);

// {"sources":[{"provider","source","where","state","ok"}, …]}
std::string sources_json(const std::vector<SourceReport>& reports);

}  // namespace sorvane
