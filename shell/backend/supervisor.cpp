#include "backend/supervisor.h"

#include <signal.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <variant>

#include "backend/detached_launch.h"

namespace quenbry {
namespace {

void report_not_found(std::ostream& err, const BackendPaths& paths) {
  err << "Sorvane backend not found (python=" << paths.interpreter << ", server=" << paths.script
      << "); skipping auto-start — start the server manually.\n"
      << std::flush;
}

void report_started(std::ostream& out, pid_t pid) {
  out << "Started Sorvane backend (pid " << pid << ")\n" << std::flush;
}

void report_failed(std::ostream& err, const std::error_code& error) {
  err << "Failed to start Sorvane backend: " << error.message() << '\n' << std::flush;
}

}  // namespace

std::optional<pid_t> start_backend(const SupervisorContext& context) {
  const BackendPaths paths = resolve_backend_paths(context.environment, context.source_dir);
  // The script is not looked at when the interpreter is missing.
  if (!path_exists(paths.interpreter) || !path_exists(paths.script)) {
    report_not_found(context.err, paths);
    return std::nullopt;
  }
  const auto launched = launch_detached(paths.interpreter, paths.script);
  if (const auto* error = std::get_if<std::error_code>(&launched)) {
    report_failed(context.err, *error);
    return std::nullopt;
  }
  const pid_t pid = std::get<pid_t>(launched);
  report_started(context.out, pid);
  return pid;
}

void spawn_backend(StateRegistry& state, const SupervisorContext& context) {
  if (state.try_get<BackendProcess>() != nullptr) return;
  auto process = std::make_shared<BackendProcess>();
  process->child = start_backend(context);
  state.manage(std::move(process));
}

void spawn_backend(StateRegistry& state) {
  spawn_backend(state, {process_environment, QUENBRY_SHELL_SOURCE_DIR, std::cout, std::cerr});
}

void kill_backend(StateRegistry& state) {
  BackendProcess* process = state.try_get<BackendProcess>();
  if (process == nullptr) return;
  std::lock_guard lock(process->mutex);
  // The child is never reaped, so its pid cannot have passed to another process. A pid of 0 or
  // below would signal a whole group, never a single child.
  if (process->child && *process->child > 0) {
    ::kill(*process->child, SIGKILL);  // an error changes nothing: the exit goes on
  }
}

}  // namespace quenbry
