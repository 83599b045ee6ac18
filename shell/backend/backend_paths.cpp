/*
 * Works out which interpreter and script start the backend. A rule for each supplies a variable
 * name and two suffixes, backend_candidates() turns these into concrete paths, and
 * resolve_backend_path() picks one. The environment comes in as a lookup function, so nothing here
 * reads the process's own directly.
 */
#include "backend/backend_paths.h"

#include <glib.h>

#include "common/path_exists.h"

namespace quenbry {
namespace {

struct CandidateRule {
  const char* variable;
  const char* primary_suffix;
  const char* fallback_suffix;
};

// Suffixes begin with "/" because they are appended directly to a folder. The fallback climbs two
// levels: a source directory of /w/a/b leads to /w/server.
constexpr CandidateRule kInterpreterRule{"SORVANE_PYTHON", "/venv/bin/python",
                                         "/../../server/venv/bin/python"};
constexpr CandidateRule kScriptRule{"SORVANE_SERVER", "/server.py", "/../../server/server.py"};

PathCandidates candidates_for(const CandidateRule& rule, const std::string& data_folder,
                              const std::string& source_dir) {
  return {rule.variable, data_folder + rule.primary_suffix, source_dir + rule.fallback_suffix};
}

std::string resolve(const EnvironmentLookup& environment, const PathCandidates& candidates) {
  return resolve_backend_path(environment, candidates.variable, candidates.primary,
                              candidates.fallback);
}

}  // namespace

std::optional<std::string> override_value(const EnvironmentLookup& environment, const char* name) {
  std::optional<std::string> value = environment(name);
  // Only invalid UTF-8 is dropped here; an empty value is still returned as set.
  if (value && !g_utf8_validate(value->data(), static_cast<gssize>(value->size()), nullptr)) {
    return std::nullopt;
  }
  return value;
}

std::string backend_data_folder(const EnvironmentLookup& environment) {
  return user_data_home(environment) + "/Sorvane";
}

BackendCandidates backend_candidates(const EnvironmentLookup& environment,
                                     const std::string& source_dir) {
  const std::string data_folder = backend_data_folder(environment);
  return {candidates_for(kInterpreterRule, data_folder, source_dir),
          candidates_for(kScriptRule, data_folder, source_dir)};
}

std::string resolve_backend_path(const EnvironmentLookup& environment, const char* variable,
                                 const std::string& primary, const std::string& fallback) {
  if (std::optional<std::string> value = override_value(environment, variable)) {
    return *value;
  }
  // The fallback is returned even if it does not exist, so a missing backend surfaces only when
  // something uses the path.
  return path_exists(primary) ? primary : fallback;
}

BackendPaths resolve_backend_paths(const EnvironmentLookup& environment,
                                   const std::string& source_dir) {
  const BackendCandidates candidates = backend_candidates(environment, source_dir);
  // The two are resolved independently, so an overridden interpreter can be paired with a script
  // from the data folder.
  std::string interpreter = resolve(environment, candidates.interpreter);
  std::string script = resolve(environment, candidates.script);
  return {std::move(interpreter), std::move(script)};
}

}  // namespace quenbry
