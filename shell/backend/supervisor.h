#pragma once
// Starts the backend service, restarts it when it ends on its own or stops answering, and ends
// it with the application.
#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/backend_paths.h"
#include "backend/child_events.h"
#include "backend/silence_watch.h"
#include "common/state_registry.h"
#include "native/result.h"

namespace quenbry {

// What the start-up side reads from the outside world and where it reports.
struct SupervisorContext {
  EnvironmentLookup environment;
  std::string source_dir;      // the shell's build-time source directory
  std::string executable_dir;  // the folder the running shell was started from
  std::ostream& out;
  std::ostream& err;
};

struct LaunchPlan {
  std::string program;
  std::string argument;
};

// Which backend to run: the overrides or the per-user data folder's pair when both exist;
// otherwise, unless an override is set, the bundled `sorvane-server` with the user's
// configuration (written at first start). When there is nothing to run, writes the one report
// line and answers nullopt.
std::optional<LaunchPlan> plan_backend(const SupervisorContext& context);

using ChildLauncher = std::function<support::Result<pid_t>(const std::string&, const std::string&)>;

// How backend children are started and killed: the system's calls, or a test's stand-ins.
struct ChildControl {
  ChildLauncher launch;
  std::function<void(pid_t)> kill;
};
ChildControl system_child_control();

class BackendSupervisor {
 public:
  BackendSupervisor(std::optional<LaunchPlan> plan, std::shared_ptr<ChildEvents> events,
                    std::ostream& out, std::ostream& err, ChildControl control,
                    AnswerWatch watch = {});
  ~BackendSupervisor();
  BackendSupervisor(const BackendSupervisor&) = delete;
  BackendSupervisor& operator=(const BackendSupervisor&) = delete;

  // Launches the planned backend once and reports the outcome.
  void start();
  // SIGKILLs the running child and never restarts it. Safe to call more than once.
  void stop();
  std::optional<pid_t> child() const;

 private:
  void launch();
  void on_exit(pid_t pid, int wait_status);
  void on_silent(pid_t pid);
  void schedule_restart(std::string_view why);

  std::optional<LaunchPlan> plan_;
  std::shared_ptr<ChildEvents> events_;
  std::ostream& out_;
  std::ostream& err_;
  ChildControl control_;
  AnswerWatch watch_;
  // The running child, from its launch until it is reaped: a reaped pid may belong to another
  // process and is never signalled. Only the run loop's thread touches it.
  std::optional<pid_t> child_;
  ChildEvents::Clock::time_point started_at_{};
  unsigned restarts_in_a_row_ = 0;
  std::optional<unsigned> restart_timer_;
  bool stopped_ = false;
  // Lives as long as the running child, whose answers it watches.
  std::optional<SilenceWatch> silence_;
};

// Plans and starts the backend and registers its supervisor. A second call finds it
// registered and starts nothing, so there is never more than one backend per run.
void spawn_backend(StateRegistry& state, const SupervisorContext& context,
                   std::shared_ptr<ChildEvents> events, ChildControl control,
                   AnswerWatch watch = {});
// The same with the process environment, the shell's folder `executable_dir`, stdout, stderr,
// the run loop and the pages' backend address to watch.
void spawn_backend(StateRegistry& state, const std::string& executable_dir);

// The exit hook's body: the backend ends with the application and is never started again.
void kill_backend(StateRegistry& state);

}  // namespace quenbry
