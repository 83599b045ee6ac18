#pragma once
// Where the backend's interpreter and script are looked for: an override, the per-user data
// folder ($XDG_DATA_HOME/Sorvane), then a development fallback beside the shell's sources.
#include <optional>
#include <string>

#include "common/environment.h"

namespace quenbry {

// An override's value; one that is not valid UTF-8 counts as unset.
std::optional<std::string> override_value(const EnvironmentLookup& environment, const char* name);

// $XDG_DATA_HOME/Sorvane, by default ~/.local/share/Sorvane.
std::string backend_data_folder(const EnvironmentLookup& environment);

struct PathCandidates {
  const char* variable;  // the override
  std::string primary;   // in the per-user data folder
  std::string fallback;  // beside the build-time source directory
};

struct BackendCandidates {
  PathCandidates interpreter;
  PathCandidates script;
};

struct BackendPaths {
  std::string interpreter;
  std::string script;
};

// Plain concatenation: nothing is normalised, so `..` segments stay visible in messages.
BackendCandidates backend_candidates(const EnvironmentLookup& environment,
                                     const std::string& source_dir);

// The override verbatim when set and valid UTF-8 (even empty or pointing at nothing), else the
// primary if it exists, else the fallback untested.
std::string resolve_backend_path(const EnvironmentLookup& environment, const char* variable,
                                 const std::string& primary, const std::string& fallback);

BackendPaths resolve_backend_paths(const EnvironmentLookup& environment,
                                   const std::string& source_dir);

}  // namespace quenbry
