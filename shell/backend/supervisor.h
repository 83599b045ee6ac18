#pragma once
// Starts the backend service at start-up and kills it when the application is asked to exit.
#include <sys/types.h>

#include <iosfwd>
#include <optional>
#include <string>

#include "app/state_registry.h"
#include "backend/backend_paths.h"
#include "backend/backend_process.h"

namespace quenbry {

// What the start-up side reads from the outside world and where it reports.
struct SupervisorContext {
  EnvironmentLookup environment;
  std::string source_dir;  // the shell's build-time source directory
  std::ostream& out;
  std::ostream& err;
};

// Resolves and tests both paths, launches the pair if both exist and writes exactly one report
// line. Returns the child's pid when it was started.
std::optional<pid_t> start_backend(const SupervisorContext& context);

// Registers `BackendProcess` in every outcome. A second call finds it registered and starts
// nothing, so there is never more than one child per run.
void spawn_backend(StateRegistry& state, const SupervisorContext& context);
// The same with the process environment, the build-time source directory, stdout and stderr.
void spawn_backend(StateRegistry& state);

// The exit hook's body: SIGKILL the recorded child, ignore errors, never wait, keep the handle.
void kill_backend(StateRegistry& state);

}  // namespace quenbry
