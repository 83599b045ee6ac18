/*
 * Chooses a backend program, launches it and keeps it running until told to stop. plan_backend
 * picks the program and its argument once; BackendSupervisor then cycles through launch, on_exit
 * and a restart timer, with a SilenceWatch beside the running child that kills it when it stops
 * answering. A kill leads back through on_exit, so restarts after an exit are decided in one
 * place. The state hangs on child_, restart_timer_ and stopped_, which the run loop's callbacks
 * read and change.
 */
#include "backend/supervisor.h"

#include <sys/wait.h>

#include <cstring>
#include <iostream>

#include "assets/policy.h"
#include "backend/child_launch.h"
#include "backend/restart_backoff.h"
#include "backend/user_backend.h"
#include "common/path_exists.h"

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

void report_failed(std::ostream& err, const std::string& why) {
  err << "Failed to start Sorvane backend: " << why << '\n' << std::flush;
}

// The status is the raw one from wait, so the macros must take it apart: an exit with code 1 gives
// "exit status 1", a SIGKILL "signal 9 (Killed)". The name is left out when strsignal has none.
std::string describe_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int sig = WTERMSIG(wait_status);
    const char* name = strsignal(sig);
    return "signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "");
  }
  return "wait status " + std::to_string(wait_status);
}

// Whole seconds are shortened: 30000 ms reads "30 s", 1500 ms stays "1500 ms".
std::string describe_duration(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
  return std::to_string(duration.count()) + " ms";
}

// Failures are reported here, so the caller just passes the nullopt on. The text is built even
// when the user's file exists; write_file_once then leaves that file as it is and the plan still
// points to it.
std::optional<LaunchPlan> plan_bundled(const SupervisorContext& context, const std::string& server) {
  const std::string config = user_config_path(context.environment);
  std::string text;
  try {
    text = user_config_text(builtin_backend_config(), first_existing(video_candidates(server)));
  } catch (const std::exception& e) {
    report_failed(context.err, e.what());
    return std::nullopt;
  }
  if (auto written = write_file_once(config, text); !written) {
    report_failed(context.err, written.error());
    return std::nullopt;
  }
  return LaunchPlan{server, config};
}

}  // namespace

ChildControl system_child_control() { return {launch_child, kill_child}; }

std::optional<LaunchPlan> plan_backend(const SupervisorContext& context) {
  const BackendCandidates candidates = backend_candidates(context.environment, context.source_dir);
  const BackendPaths paths = resolve_backend_paths(context.environment, context.source_dir);
  // The script is not looked at when the interpreter is missing.
  if (path_exists(paths.interpreter) && path_exists(paths.script))
    return LaunchPlan{paths.interpreter, paths.script};
  // An override that leads nowhere ends in the "not found" report instead of quietly running the
  // bundled server in its place.
  const bool overridden = override_value(context.environment, candidates.interpreter.variable) ||
                          override_value(context.environment, candidates.script.variable);
  if (!overridden && !context.executable_dir.empty()) {
    if (auto server = first_existing(bundled_server_candidates(context.executable_dir)))
      return plan_bundled(context, *server);
  }
  report_not_found(context.err, paths);
  return std::nullopt;
}

BackendSupervisor::BackendSupervisor(std::optional<LaunchPlan> plan,
                                     std::shared_ptr<ChildEvents> events, std::ostream& out,
                                     std::ostream& err, ChildControl control, AnswerWatch watch)
    : plan_(std::move(plan)),
      events_(std::move(events)),
      out_(out),
      err_(err),
      control_(std::move(control)),
      watch_(std::move(watch)) {}

// The watch and the restart timer both call back into this object, so they go first, while events_
// is still there to cancel them with.
BackendSupervisor::~BackendSupervisor() {
  silence_.reset();
  if (restart_timer_) events_->cancel_timer(*restart_timer_);
}

// A launch refused here is reported and not retried; retries belong to the restart timer.
void BackendSupervisor::start() {
  if (plan_ && !stopped_ && !child()) launch();
}

void BackendSupervisor::launch() {
  const auto launched = control_.launch(plan_->program, plan_->argument);
  if (!launched) {
    report_failed(err_, launched.error());
    return;
  }
  const pid_t pid = launched.value();
  child_ = pid;
  started_at_ = events_->now();
  report_started(out_, pid);
  // The pid is captured so that a late callback can be told apart from one about the present
  // child_.
  events_->watch_child(pid, [this, pid](int wait_status) { on_exit(pid, wait_status); });
  if (watch_.probe) silence_.emplace(*events_, watch_, [this, pid] { on_silent(pid); });
}

// Killed, the child ends through the usual path: reaped, reported and started again.
void BackendSupervisor::on_silent(pid_t pid) {
  // This runs from inside the SilenceWatch in silence_, so resetting silence_ here would destroy
  // the object whose method is still on the stack. on_exit drops it instead.
  if (child_ != pid) return;
  err_ << "Sorvane backend (pid " << pid << ") has not answered for "
       << describe_duration(watch_.silence_limit) << "; killing it to start it again\n"
       << std::flush;
  control_.kill(pid);
}

void BackendSupervisor::on_exit(pid_t pid, int wait_status) {
  silence_.reset();
  // Reaped: the pid may now go to any other process and must never be signalled again.
  if (child_ == pid) child_.reset();
  if (stopped_) return;
  const auto ran = events_->now() - started_at_;
  // Measured by this run alone: three exits after 300 ms wait 1, 2 and 4 s, then a run of 70 s
  // sets the count back and its end waits 1 s. kQuickExit changes the wording, not the wait.
  if (ran >= kSteadyRun) restarts_in_a_row_ = 0;
  const std::string how = describe_wait_status(wait_status);
  schedule_restart("Sorvane backend (pid " + std::to_string(pid) + ") exited " +
                   (ran < kQuickExit ? "at once " : "") + "with " + how);
}

void BackendSupervisor::schedule_restart(std::string_view why) {
  // The count is raised after use, so the first wait is 1 s; a count of 5 gives 32 s, and from 6
  // on it is 60 s.
  const std::chrono::seconds delay = restart_delay(restarts_in_a_row_++);
  err_ << why << "; restarting it in " << delay.count() << " s\n" << std::flush;
  restart_timer_ = events_->start_timer(delay, [this] {
    // Cleared first because the timer has fired and its id must not be cancelled any more.
    // Clearing it later would wipe the id that a nested schedule_restart stores.
    restart_timer_.reset();
    if (stopped_) return;
    launch();
    // A refused start is retried like an ended one.
    if (!child()) schedule_restart("Sorvane backend did not start");
  });
}

void BackendSupervisor::stop() {
  // Set before the kill, so that on_exit clears child_ for the killed child and returns without a
  // restart. child_ itself stays set until then.
  stopped_ = true;
  silence_.reset();
  if (restart_timer_) {
    events_->cancel_timer(*restart_timer_);
    restart_timer_.reset();
  }
  if (child_) control_.kill(*child_);
}

std::optional<pid_t> BackendSupervisor::child() const { return child_; }

void spawn_backend(StateRegistry& state, const SupervisorContext& context,
                   std::shared_ptr<ChildEvents> events, ChildControl control, AnswerWatch watch) {
  if (state.try_get<BackendSupervisor>() != nullptr) return;
  auto supervisor =
      std::make_shared<BackendSupervisor>(plan_backend(context), std::move(events), context.out,
                                          context.err, std::move(control), std::move(watch));
  supervisor->start();
  // Registered even when there was no plan or the launch failed, so a second call neither plans
  // nor reports again.
  state.manage(std::move(supervisor));
}

void spawn_backend(StateRegistry& state, const std::string& executable_dir) {
  AnswerWatch watch;
  // An unreadable origin costs the watch, not the backend: with no probe, launch() creates no
  // SilenceWatch.
  if (auto probe = make_http_service_probe(std::string(kBackendOrigin))) {
    watch.probe = std::move(probe.value());
  } else {
    std::cerr << "Sorvane backend is not watched for answers: " << probe.error() << '\n';
  }
  spawn_backend(
      state, {process_environment, QUENBRY_SHELL_SOURCE_DIR, executable_dir, std::cout, std::cerr},
      make_main_loop_child_events(), system_child_control(), std::move(watch));
}

void kill_backend(StateRegistry& state) {
  if (auto* supervisor = state.try_get<BackendSupervisor>()) supervisor->stop();
}

}  // namespace quenbry
