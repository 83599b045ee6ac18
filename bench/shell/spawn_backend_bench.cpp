// What starting the backend adds to the shell's start-up: resolving both paths, testing them
// and launching the child, until spawn_backend returns (it never waits for the child; the run
// loop's watch on it is left out here).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backend/supervisor.h"
#include "common/state_registry.h"

namespace {

// Supplies the real clock but drops child watches and timers, as no run loop exists here to
// deliver them. The benchmark therefore has to reap the children itself.
class NoChildEvents final : public quenbry::ChildEvents {
 public:
  Clock::time_point now() override { return Clock::now(); }
  void watch_child(pid_t, std::function<void(int)>) override {}
  unsigned start_timer(std::chrono::milliseconds, std::function<void()>) override { return 0; }
  void cancel_timer(unsigned) override {}
};

struct FakeBackend {
  std::filesystem::path dir;
  std::string interpreter, script;

  FakeBackend() {
    // A writable array, because mkdtemp puts the final name in place of the X characters.
    char pattern[] = "/tmp/spawn-bench-XXXXXX";
    dir = mkdtemp(pattern);
    interpreter = (dir / "python").string();
    script = (dir / "server.py").string();
    std::ofstream(interpreter) << "#!/bin/sh\nexit 0\n";
    std::ofstream(script) << "";
    std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  }
  ~FakeBackend() { std::filesystem::remove_all(dir); }
};

// The lookup below replaces the environment. With present false, the interpreter's path names a
// file that is never created, which gives the failing case.
void SpawnBackend(benchmark::State& state, bool present) {
  FakeBackend backend;
  std::ostringstream out, err;
  const std::string missing = (backend.dir / "missing").string();
  quenbry::SupervisorContext context{
      [&](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "SORVANE_PYTHON") return present ? backend.interpreter : missing;
        if (std::string(name) == "SORVANE_SERVER") return backend.script;
        if (std::string(name) == "HOME") return backend.dir.string();
        return std::nullopt;
      },
      backend.dir.string(), "", out, err};
  auto events = std::make_shared<NoChildEvents>();
  for (auto _ : state) {
    quenbry::StateRegistry registry;
    quenbry::spawn_backend(registry, context, events, quenbry::system_child_control());
    state.PauseTiming();
    // Runs off the clock and keeps zombies from piling up. When a child is expected, the second
    // call blocks until it ends; once none are left, waitpid returns -1 and the loop stops.
    while (waitpid(-1, nullptr, WNOHANG) > 0 || (present && waitpid(-1, nullptr, 0) > 0)) {
    }
    out.str({});
    err.str({});
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(SpawnBackend, launched, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpawnBackend, not_found, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
