/*
 * Tests how the backend is found, launched, watched, restarted and killed. The launch tests build
 * a throw-away folder tree, start real processes through start_up, and read back what a fake
 * interpreter recorded about its start. The restart and watch tests drive a supervisor with a
 * hand-set clock, fake timers, a fake launcher and a fake probe, so that minutes of pauses pass at
 * once. The final test joins a real process to the real main loop. Where a real child may be
 * running, a ChildGuard is set up before the first assertion, so a failed test leaves no process
 * behind.
 */
#include "backend/supervisor.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/child_launch.h"
#include "backend/restart_backoff.h"
#include "backend/user_backend.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Variables = std::map<std::string, std::string>;

// The lookup owns its variables, so it can outlive the map it was made from. A missing name gives
// nullopt while an empty value stays an empty string; the path rules treat the two differently.
EnvironmentLookup environment_of(Variables variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Checks the condition about every 10 ms until it holds or the time is up, and at least once even
// with a zero timeout. It is not asked again after it has held, so a condition may consume what it
// finds, as reap() does with waitpid. The steady clock keeps changes of the system time out of the
// deadline.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Gives an empty string when the link cannot be read, for instance when a descriptor listed under
// /proc has been closed since, instead of throwing in the middle of a test.
std::string read_link(const std::string& path) {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  return error ? std::string() : target.string();
}

// Kills and reaps a child the test started, whatever happens to the test.
class ChildGuard {
 public:
  explicit ChildGuard(std::optional<pid_t> pid) : pid_(pid.value_or(-1)) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ~ChildGuard() {
    // A missing child is held as -1. It must not reach kill(), where -1 addresses every process
    // the user may signal and 0 the test's own process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  // The child's wait status once it has ended, within a bounded wait.
  std::optional<int> reap() {
    int status = 0;
    // waitpid returns 0 while the child is running and the pid once it has been reaped, so the
    // loop ends with status filled in.
    const bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return std::nullopt;
    // The pid is free for reuse after reaping, so it is forgotten here; otherwise the destructor
    // could kill an unrelated process.
    pid_ = -1;
    return status;
  }

  // Waits for the child to end but leaves it unreaped, as the shell does.
  bool wait_until_dead() {
    return eventually([&] {
      siginfo_t info{};
      return ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    });
  }

 private:
  pid_t pid_;
};

// A throw-away world: a HOME with its data folder, a shell source directory whose `../../server`
// fallback lands inside the sandbox, and a fake interpreter that records how it was started.
class Sandbox {
 public:
  Sandbox() {
    // mkdtemp replaces the six X in place, so root_ is taken from pattern after the call and not
    // before.
    std::string pattern = (fs::path(testing::TempDir()) / "quenbry-supervisor-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "home");
    // Two levels below the root, so {src}/../../server comes out at {tmp}/server. The folder has
    // to exist, because the system walks through it to resolve the two dots.
    fs::create_directories(root_ / "src/shell");
    fs::create_symlink(root_ / "missing-target", root_ / "dangling");
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // {tmp}: the sandbox, {home}: HOME, {data}: the data folder, {src}: the source directory.
  std::string expand(std::string text) const {
    const std::pair<std::string, std::string> names[] = {
        {"{data}", (root_ / "home/.local/share/Sorvane").string()},
        {"{home}", (root_ / "home").string()},
        {"{src}", (root_ / "src/shell").string()},
        {"{tmp}", root_.string()},
    };
    for (const auto& [name, value] : names) {
      // The search resumes behind the inserted value, so a value that held its own placeholder
      // could not make the loop endless.
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        text.replace(at, name.size(), value);
        at += value.size();
      }
    }
    return text;
  }

  void write_file(const std::string& path, const std::string& text, fs::perms perms) const {
    const fs::path file = expand(path);
    fs::create_directories(file.parent_path());
    // The stream is a temporary and is closed at the end of this statement. Permissions come
    // afterwards, since a file may be meant to be read-only, and a program still open for writing
    // could not be executed.
    std::ofstream(file) << text;
    fs::permissions(file, perms);
  }

  // Installs a shell script that writes its own path, argument count, arguments and working
  // directory to a temporary file and then renames it, so a reader that sees the record sees it
  // whole. The exec keeps the pid the same for the sleep, which means that killing the recorded
  // child leaves no second process; the sleep also ends by itself after 30 s.
  void install_interpreter(const std::string& path) const {
    write_file(path,
               "#!/bin/sh\n"
               "{ printf '%s\\n' \"$0\" \"$#\" \"$@\"; pwd -P; } > '" +
                   record() +
                   ".tmp'\n"
                   "mv '" +
                   record() + ".tmp' '" + record() +
                   "'\n"
                   "exec sleep 30\n",
               fs::perms::owner_all);
  }

  void install_file(const std::string& path) const {
    write_file(path, "", fs::perms::owner_read | fs::perms::owner_write);
  }

  EnvironmentLookup environment(const Variables& variables) const {
    Variables expanded;
    for (const auto& [name, value] : variables) expanded[name] = expand(value);
    return environment_of(std::move(expanded));
  }

  // The fake interpreter's lines: $0, argument count, arguments, working directory.
  std::vector<std::string> wait_for_record() const {
    // An empty list means that no record appeared in time, which for a launched child tells a
    // start that failed from one with wrong arguments.
    std::vector<std::string> lines;
    if (!eventually([&] { return fs::exists(record()); })) return lines;
    std::ifstream in(record());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string record() const { return (root_ / "argv.record").string(); }

  fs::path root_;
};

// The run loop's part, driven by the test: a clock it sets, timers it fires, child ends it
// reports. Nothing is reaped unless the test does it.
class FakeChildEvents final : public ChildEvents {
 public:
  // Starts at the clock's epoch; the tests use differences alone, and time moves when a test adds
  // to it or fires a timer.
  Clock::time_point clock{};
  std::map<pid_t, std::function<void(int)>> watched;
  std::map<unsigned, std::pair<std::chrono::milliseconds, std::function<void()>>> timers;

  Clock::time_point now() override { return clock; }
  void watch_child(pid_t pid, std::function<void(int)> exited) override {
    watched[pid] = std::move(exited);
  }
  unsigned start_timer(std::chrono::milliseconds delay, std::function<void()> due) override {
    // The counter is raised first, so ids start at 1 and are not given out twice by one object.
    timers[++last_timer_] = {delay, std::move(due)};
    return last_timer_;
  }
  void cancel_timer(unsigned id) override { timers.erase(id); }

  void child_exits(pid_t pid, int wait_status) {
    // The callback is taken out and its entry erased before it runs, since it may change the map
    // by watching another child. at() throws if the pid is not being watched, which exposes a test
    // that ends the wrong child.
    auto exited = std::move(watched.at(pid));
    watched.erase(pid);
    exited(wait_status);
  }
  // Fires the one pending timer and answers its delay.
  std::chrono::milliseconds fire_timer() {
    EXPECT_EQ(timers.size(), 1u);
    // The timer is removed before it runs because its callback may start the next one, which must
    // then be the single pending timer. The clock moves first, so the callback sees the time at
    // which it was due: a 10 s timer fired at 0 s runs at 10 s.
    auto [delay, due] = std::move(timers.begin()->second);
    timers.erase(timers.begin());
    clock += delay;
    due();
    return delay;
  }

 private:
  unsigned last_timer_ = 0;
};

// What one start left behind: the text on both streams, whether a supervisor is in the registry,
// and the pid of its child if there is one.
struct StartUp {
  std::string out;
  std::string err;
  bool registered = false;
  std::optional<pid_t> child;
};

// Launches for real through system_child_control, but nothing drives the fake events: no exit is
// reported and no timer comes due, so a test sees the first launch alone. The path of the source
// directory and of the executable may hold placeholders. An empty executable_dir is what the tests
// without a bundled server use.
StartUp start_up(StateRegistry& state, const Sandbox& sandbox, const Variables& variables,
                 const std::string& executable_dir = "") {
  std::ostringstream out, err;
  spawn_backend(state,
                {sandbox.environment(variables), sandbox.expand("{src}"),
                 sandbox.expand(executable_dir), out, err},
                std::make_shared<FakeChildEvents>(), system_child_control());
  BackendSupervisor* supervisor = state.try_get<BackendSupervisor>();
  return {out.str(), err.str(), supervisor != nullptr,
          supervisor ? supervisor->child() : std::optional<pid_t>()};
}

TEST(BackendCandidates, BuildsPathsByPlainConcatenation) {
  // The folder is appended to HOME as it stands, so a trailing slash gives a double one. An unset,
  // empty or non-UTF-8 HOME counts as empty and the path starts at /.local. An absolute
  // XDG_DATA_HOME takes the place of HOME and .local/share together.
  const struct {
    Variables variables;
    const char* data_folder;
  } cases[] = {
      {{{"HOME", "/home/ada"}}, "/home/ada/.local/share/Sorvane"},
      {{{"HOME", "/home/ada/"}}, "/home/ada//.local/share/Sorvane"},
      {{}, "/.local/share/Sorvane"},
      {{{"HOME", ""}}, "/.local/share/Sorvane"},
      {{{"HOME", "/home/\xff\xfe"}}, "/.local/share/Sorvane"},
      {{{"HOME", "/home/\xed\xa0\x80"}}, "/.local/share/Sorvane"},  // an encoded surrogate
      {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data"}}, "/data/Sorvane"},
      // The base directory rules ignore relative and empty values.
      {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}}, "/home/ada/.local/share/Sorvane"},
      {{{"HOME", "/home/ada"}, {"XDG_DATA_HOME", ""}}, "/home/ada/.local/share/Sorvane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.variables));
    const auto candidates = backend_candidates(environment_of(c.variables), "/src/a/shell");
    EXPECT_STREQ(candidates.interpreter.variable, "SORVANE_PYTHON");
    EXPECT_EQ(candidates.interpreter.primary, std::string(c.data_folder) + "/venv/bin/python");
    EXPECT_EQ(candidates.interpreter.fallback, "/src/a/shell/../../server/venv/bin/python");
    EXPECT_STREQ(candidates.script.variable, "SORVANE_SERVER");
    EXPECT_EQ(candidates.script.primary, std::string(c.data_folder) + "/server.py");
    EXPECT_EQ(candidates.script.fallback, "/src/a/shell/../../server/server.py");
  }
}

TEST(ResolveBackendPath, TakesOverrideThenExistingPrimaryThenFallback) {
  Sandbox sandbox;
  sandbox.install_file("{tmp}/file");
  fs::create_symlink(sandbox.expand("{tmp}/file"), sandbox.expand("{tmp}/link"));
  // `..` segments stay as they are, even where they lead back to an existing file.
  const std::string dotted =
      "{tmp}/../" + fs::path(sandbox.expand("{tmp}")).filename().string() + "/file";
  const struct {
    std::optional<std::string> override_value;
    std::string primary;
    std::string expected;
  } cases[] = {
      {"{tmp}/nothing", "{tmp}/file", "{tmp}/nothing"},  // an override is never tested
      {"", "{tmp}/file", ""},
      {"relative/python", "{tmp}/file", "relative/python"},
      {"{tmp}/\xff", "{tmp}/file", "{tmp}/file"},  // not UTF-8: as if unset
      {"\xc3\x28", "{tmp}/nothing", "{tmp}/fallback"},
      {std::nullopt, "{tmp}/file", "{tmp}/file"},
      {std::nullopt, "{tmp}", "{tmp}"},  // a directory exists too
      {std::nullopt, "{tmp}/link", "{tmp}/link"},
      {std::nullopt, "{tmp}/dangling", "{tmp}/fallback"},
      {std::nullopt, "{tmp}/nothing", "{tmp}/fallback"},  // the fallback is not tested
      {std::nullopt, dotted, dotted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.override_value) + " / " + c.primary);
    // nullopt leaves the variable out of the environment altogether, whereas an empty string sets
    // it and is taken as the override, giving an empty path.
    const auto environment = sandbox.environment(
        c.override_value ? Variables{{"SORVANE_PYTHON", *c.override_value}} : Variables{});
    EXPECT_EQ(resolve_backend_path(environment, "SORVANE_PYTHON", sandbox.expand(c.primary),
                                   sandbox.expand("{tmp}/fallback")),
              sandbox.expand(c.expected));
  }
}

TEST(ResolveBackendPath, ReadsTheProcessEnvironment) {
  Sandbox sandbox;
  sandbox.install_file("{tmp}/primary");
  // A name of its own keeps the test from disturbing the variables that the backend reads. It is
  // cleared first, in case the caller's environment has it, and again at the end for the tests
  // that follow.
  const char* variable = "QUENBRY_TEST_BACKEND_OVERRIDE";
  ::unsetenv(variable);
  EXPECT_EQ(resolve_backend_path(process_environment, variable, sandbox.expand("{tmp}/primary"),
                                 "/fallback"),
            sandbox.expand("{tmp}/primary"));
  ::setenv(variable, "/from/environment", 1);
  EXPECT_EQ(resolve_backend_path(process_environment, variable, sandbox.expand("{tmp}/primary"),
                                 "/fallback"),
            "/from/environment");
  ::unsetenv(variable);
}

TEST(SpawnBackend, LaunchesTheResolvedPair) {
  const struct {
    const char* name;
    Variables variables;
    const char* interpreter_at;
    const char* script_at;
  } cases[] = {
      {"data folder", {{"HOME", "{home}"}}, "{data}/venv/bin/python", "{data}/server.py"},
      {"script from fallback",
       {{"HOME", "{home}"}},
       "{data}/venv/bin/python",
       "{src}/../../server/server.py"},
      {"non-UTF-8 override ignored",
       {{"HOME", "{home}"}, {"SORVANE_PYTHON", "{tmp}/\xff"}},
       "{data}/venv/bin/python",
       "{data}/server.py"},
      {"overrides",
       {{"HOME", "{home}"},
        {"SORVANE_PYTHON", "{tmp}/bin/server"},
        {"SORVANE_SERVER", "{tmp}/etc/server.conf"}},
       "{tmp}/bin/server",
       "{tmp}/etc/server.conf"},
  };
  // A descriptor the shell holds open without close-on-exec must not reach the child.
  Sandbox marker_sandbox;
  // The marker has a sandbox of its own because it must outlast the sandboxes made and removed in
  // each round of the loop below.
  marker_sandbox.install_file("{tmp}/marker");
  const std::string marker = marker_sandbox.expand("{tmp}/marker");
  const int marker_fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(marker_fd, 0);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    sandbox.install_interpreter(c.interpreter_at);
    sandbox.install_file(c.script_at);
    StateRegistry state;
    const StartUp result = start_up(state, sandbox, c.variables);
    ChildGuard guard(result.child);

    ASSERT_TRUE(result.child.has_value()) << result.err;
    EXPECT_EQ(result.out, "Started Sorvane backend (pid " + std::to_string(*result.child) + ")\n");
    EXPECT_EQ(result.err, "");
    // The record shows the script path as the one argument and the test's own working directory,
    // which the child inherits. Waiting for it also matters for the checks below: once the script
    // has written it, the exec is over and /proc shows the descriptors the program really
    // received.
    EXPECT_EQ(sandbox.wait_for_record(),
              (std::vector<std::string>{sandbox.expand(c.interpreter_at), "1",
                                        sandbox.expand(c.script_at), fs::current_path().string()}));

    const std::string fd_dir = "/proc/" + std::to_string(*result.child) + "/fd";
    // Standard input is passed on from the parent, while both output streams are sent to
    // /dev/null.
    EXPECT_EQ(read_link(fd_dir + "/0"), read_link("/proc/self/fd/0"));
    EXPECT_EQ(read_link(fd_dir + "/1"), "/dev/null");
    EXPECT_EQ(read_link(fd_dir + "/2"), "/dev/null");
    for (const auto& entry : fs::directory_iterator(fd_dir)) {
      EXPECT_NE(read_link(entry.path().string()), marker) << entry.path();
    }
  }
  ::close(marker_fd);
}

TEST(SpawnBackend, ReportsMissingPathsWithoutLaunching) {
  // The message names the pair that was finally chosen. An override that names nothing is reported
  // as it is, although a working interpreter is installed in the data folder; without an override,
  // a missing primary gives way to the fallback, which is then named even though it does not exist
  // either.
  const struct {
    const char* name;
    Variables variables;
    std::vector<const char*> installed;
    const char* paths;
  } cases[] = {
      {"interpreter override names nothing",
       {{"HOME", "{home}"}, {"SORVANE_PYTHON", "{tmp}/nowhere/python"}},
       {"{data}/venv/bin/python", "{data}/server.py"},
       "python={tmp}/nowhere/python, server={data}/server.py"},
      {"empty script override",
       {{"HOME", "{home}"}, {"SORVANE_SERVER", ""}},
       {"{data}/venv/bin/python", "{data}/server.py"},
       "python={data}/venv/bin/python, server="},
      {"interpreter is a dangling link",
       {{"HOME", "{home}"}, {"SORVANE_PYTHON", "{tmp}/dangling"}},
       {"{data}/server.py"},
       "python={tmp}/dangling, server={data}/server.py"},
      {"script nowhere",
       {{"HOME", "{home}"}},
       {"{data}/venv/bin/python"},
       "python={data}/venv/bin/python, server={src}/../../server/server.py"},
      {"HOME unset, nothing installed",
       {},
       {},
       "python={src}/../../server/venv/bin/python, server={src}/../../server/server.py"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    for (const char* path : c.installed) sandbox.install_interpreter(path);
    StateRegistry state;
    const StartUp result = start_up(state, sandbox, c.variables);
    ChildGuard guard(result.child);

    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, sandbox.expand(std::string("Sorvane backend not found (") + c.paths +
                                         "); skipping auto-start — start the server manually.\n"));
    // The supervisor is registered even when there is nothing to launch, so a later kill_backend
    // finds one that has no child.
    EXPECT_TRUE(result.registered);
    EXPECT_EQ(result.child, std::nullopt);
  }
}

TEST(SpawnBackend, ReportsALaunchTheSystemRefused) {
  // These paths exist, so the not-found message does not apply and the refusal comes from the exec
  // itself. A directory or a file without execute permission gives "Permission denied"; an
  // executable text without a #! line gives "Exec format error", which shows that it is not handed
  // to a shell instead.
  const struct {
    const char* name;
    const char* interpreter;
    const char* contents;  // nullptr: a directory
    fs::perms perms;
    const char* reason;
  } cases[] = {
      {"directory", "{tmp}/venv", nullptr, fs::perms::none, "Permission denied"},
      {"not executable", "{tmp}/python", "#!/bin/sh\n", fs::perms::owner_read, "Permission denied"},
      {"no known format", "{tmp}/python", "not a program\n", fs::perms::owner_all,
       "Exec format error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    if (c.contents == nullptr) {
      fs::create_directories(sandbox.expand(c.interpreter));
    } else {
      sandbox.write_file(c.interpreter, c.contents, c.perms);
    }
    sandbox.install_file("{tmp}/server.py");
    StateRegistry state;
    const StartUp result = start_up(
        state, sandbox, {{"SORVANE_PYTHON", c.interpreter}, {"SORVANE_SERVER", "{tmp}/server.py"}});
    ChildGuard guard(result.child);

    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("Failed to start Sorvane backend: ") + c.reason + "\n");
    EXPECT_TRUE(result.registered);
    EXPECT_EQ(result.child, std::nullopt);
  }
}

TEST(SpawnBackend, StartsAtMostOneChildPerRun) {
  Sandbox sandbox;
  sandbox.install_interpreter("{data}/venv/bin/python");
  sandbox.install_file("{data}/server.py");
  StateRegistry state;
  const StartUp first = start_up(state, sandbox, {{"HOME", "{home}"}});
  ChildGuard guard(first.child);
  ASSERT_TRUE(first.child.has_value()) << first.err;

  // The same registry is used again, which is what makes this a second start in one run. start_up
  // uses new streams for each call, so the empty texts show that the second start reported
  // nothing.
  const StartUp second = start_up(state, sandbox, {{"HOME", "{home}"}});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.child, first.child);
}

// A file that cannot be opened gives an empty text, not an exception.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SpawnBackend, StartsTheBundledServerWithTheUsersConfiguration) {
  // No Python override and no data folder contents are present, so the server beside the
  // executable, or under the prefix, is chosen. In the installed case two servers exist and the
  // one in libexec must win over the one in bin. The configuration goes to XDG_CONFIG_HOME if set
  // and otherwise to .config in HOME.
  const struct {
    const char* name;
    Variables variables;
    const char* executable_dir;
    std::vector<const char*> servers;  // the first is the one expected to run
    const char* video;                 // nullptr: none installed
    const char* config;
  } cases[] = {
      {"build folder",
       {{"HOME", "{home}"}, {"XDG_CONFIG_HOME", "{tmp}/config"}},
       "{tmp}/build",
       {"{tmp}/build/sorvane-server"},
       "{tmp}/build/resources/liquid-loop.mp4",
       "{tmp}/config/quenbry/sorvane.json"},
      {"installed",
       {{"HOME", "{home}"}},
       "{tmp}/prefix/bin",
       {"{tmp}/prefix/libexec/quenbry/sorvane-server", "{tmp}/prefix/bin/sorvane-server"},
       "{tmp}/prefix/share/quenbry/liquid-loop.mp4",
       "{home}/.config/quenbry/sorvane.json"},
      {"no video", {{"HOME", "{home}"}}, "{tmp}/build", {"{tmp}/build/sorvane-server"}, nullptr,
       "{home}/.config/quenbry/sorvane.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    // The servers share one script, and the path it records as its own name tells which of them
    // was started.
    for (const char* server : c.servers) sandbox.install_interpreter(server);
    if (c.video) sandbox.install_file(c.video);
    StateRegistry state;
    const StartUp result = start_up(state, sandbox, c.variables, c.executable_dir);
    ChildGuard guard(result.child);

    ASSERT_TRUE(result.child.has_value()) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(sandbox.wait_for_record(),
              (std::vector<std::string>{sandbox.expand(c.servers.front()), "1",
                                        sandbox.expand(c.config), fs::current_path().string()}));
    // The sandbox began without a configuration, so what is parsed here was written during the
    // start. It must be there before the server runs, as its path is the server's argument.
    const auto config = nlohmann::json::parse(read_text(sandbox.expand(c.config)));
    std::vector<std::string> sources;
    for (const auto& source : config.at("sources")) sources.push_back(source.at("type"));
    EXPECT_EQ(sources, (std::vector<std::string>{"codex", "claude", "antigravity"}));
    EXPECT_EQ(config.at("port"), 8000);
    if (c.video) {
      EXPECT_EQ(config.at("video"), sandbox.expand(c.video));
    } else {
      EXPECT_FALSE(config.contains("video"));
    }
  }
}

TEST(SpawnBackend, NeverRewritesTheUsersConfiguration) {
  Sandbox sandbox;
  sandbox.install_interpreter("{tmp}/build/sorvane-server");
  // A content unlike the default three sources, and without a port, so that a rewrite or a merge
  // with the defaults would change the text.
  sandbox.write_file("{home}/.config/quenbry/sorvane.json", "{\"sources\":[{\"type\":\"demo\"}]}",
                     fs::perms::owner_read | fs::perms::owner_write);
  StateRegistry state;
  const StartUp result = start_up(state, sandbox, {{"HOME", "{home}"}}, "{tmp}/build");
  ChildGuard guard(result.child);
  EXPECT_TRUE(result.child.has_value()) << result.err;
  EXPECT_EQ(read_text(sandbox.expand("{home}/.config/quenbry/sorvane.json")),
            "{\"sources\":[{\"type\":\"demo\"}]}");
}

TEST(SpawnBackend, BundledServerNeedsNoOverrideAndAWritableConfiguration) {
  Sandbox sandbox;
  sandbox.install_interpreter("{tmp}/build/sorvane-server");
  // A plain file where a folder is needed makes creating the subfolder fail with "Not a
  // directory". Unlike a folder without write permission, this also fails when the tests run as
  // root.
  sandbox.install_file("{tmp}/not-a-folder");
  // The bundled server is installed in both cases. In the first, the override alone turns it down,
  // even though it names nothing; in the second, the server is chosen but not started, because its
  // configuration cannot be written.
  const struct {
    const char* name;
    Variables variables;
    const char* err;
  } cases[] = {
      {"an override names nothing",
       {{"HOME", "{home}"}, {"SORVANE_PYTHON", "{tmp}/none"}},
       "Sorvane backend not found (python={tmp}/none, server={src}/../../server/server.py); "
       "skipping auto-start — start the server manually.\n"},
      {"the configuration folder cannot be made",
       {{"HOME", "{home}"}, {"XDG_CONFIG_HOME", "{tmp}/not-a-folder"}},
       "Failed to start Sorvane backend: cannot create {tmp}/not-a-folder/quenbry: Not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateRegistry state;
    const StartUp result = start_up(state, sandbox, c.variables, "{tmp}/build");
    ChildGuard guard(result.child);
    EXPECT_EQ(result.child, std::nullopt);
    EXPECT_EQ(result.err, sandbox.expand(c.err));
  }
}

TEST(KillBackend, KillsTheRunningChild) {
  Sandbox sandbox;
  sandbox.install_interpreter("{data}/venv/bin/python");
  sandbox.install_file("{data}/server.py");
  StateRegistry state;
  const StartUp started = start_up(state, sandbox, {{"HOME", "{home}"}});
  ChildGuard guard(started.child);
  ASSERT_TRUE(started.child.has_value()) << started.err;
  // The child is known to be running its script before it is killed, so the signal checked below
  // ends a started backend and not a launch in progress.
  ASSERT_FALSE(sandbox.wait_for_record().empty());

  kill_backend(state);
  kill_backend(state);  // a second exit request signals the same, still unreaped, pid

  // Nobody else collects the child here, since the fake events do not reap, so its wait status is
  // still there to be read.
  const std::optional<int> status = guard.reap();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
}

TEST(KillBackend, DoesNothingWithoutAChild) {
  // Two ways of having no child are covered: a registry without a supervisor, which kill_backend
  // must not create, and a supervisor whose launch was skipped because its interpreter is missing.
  StateRegistry unregistered;
  kill_backend(unregistered);
  EXPECT_EQ(unregistered.try_get<BackendSupervisor>(), nullptr);

  Sandbox sandbox;
  StateRegistry without_child;
  const StartUp started = start_up(without_child, sandbox, {{"SORVANE_PYTHON", "{tmp}/none"}});
  ASSERT_TRUE(started.registered);
  kill_backend(without_child);
  EXPECT_EQ(without_child.try_get<BackendSupervisor>()->child(), std::nullopt);
}

TEST(RestartDelay, DoublesFromOneSecondUpToAMinute) {
  // The delay is 2 to the power of the attempt, in seconds: attempt 5 gives 32, and attempt 6
  // would give 64 but is held at 60. Attempt 1000 below checks that the limit also holds far
  // beyond the range in which doubling fits an integer.
  const std::vector<long> expected{1, 2, 4, 8, 16, 32, 60, 60, 60};
  std::vector<long> delays;
  for (unsigned attempt = 0; attempt < expected.size(); ++attempt)
    delays.push_back(restart_delay(attempt).count());
  EXPECT_EQ(delays, expected);
  EXPECT_EQ(restart_delay(1000), std::chrono::seconds(60));
}

// A launcher that hands out made-up pids, or refuses while `refuse` is set, and records the
// pids it is asked to kill: a made-up pid may belong to a real process and is never signalled.
struct FakeLauncher {
  // Pids count up from 100, and a refused launch uses none up, so the pid of a child tells how
  // many launches succeeded before it.
  pid_t next = 100;
  bool refuse = false;
  std::vector<std::string> launched;
  std::vector<pid_t> killed;
  // Both functions keep a pointer to this launcher, so it has to stay in place and outlive
  // whatever holds the control.
  ChildControl bind() {
    return {
        [this](const std::string& program, const std::string& argument) -> support::Result<pid_t> {
          if (refuse) return support::fail(std::generic_category().message(ENOENT));
          launched.push_back(program + " " + argument);
          return next++;
        },
        [this](pid_t pid) { killed.push_back(pid); }};
  }
};

// A service whose answers the test gives, one question at a time.
struct FakeProbe final : ServiceProbe {
  // The callback of the question not yet answered; empty when nothing is being asked.
  std::function<void(bool)> open;
  int asked = 0;
  int abandoned = 0;
  void start(std::function<void(bool)> done) override {
    ++asked;
    open = std::move(done);
  }
  void cancel() override {
    // Counts a cancel only if a question was open, so that a cancel with nothing to abandon does
    // not show in the tests.
    if (open) ++abandoned;
    open = nullptr;
  }
  void answer(bool answered) {
    ASSERT_TRUE(open);
    // The question is closed before its callback runs, because the callback may cancel the probe
    // or ask again. The explicit nullptr is needed, as a moved-from std::function need not be
    // empty.
    auto done = std::move(open);
    open = nullptr;
    done(answered);
  }
};

// Builds the wait status of a normal exit, where the code sits in the second byte: code 2 becomes
// 512, and WEXITSTATUS gives back 2. A bare signal number, such as the SIGKILL and SIGSEGV passed
// elsewhere, is the status of a child ended by that signal.
int exit_status(int code) { return code << 8; }

// A supervisor of "/bin/server /etc/config" on fake child events and a fake launcher; with a
// probe, its children are watched for answers at the shell's own pace.
struct FakeSupervision {
  explicit FakeSupervision(std::shared_ptr<FakeProbe> probe = nullptr,
                           std::optional<LaunchPlan> plan = LaunchPlan{"/bin/server",
                                                                       "/etc/config"})
      : probe(probe), supervisor(std::move(plan), events, out, err, launcher.bind(), {probe}) {}
  std::shared_ptr<FakeProbe> probe;
  std::shared_ptr<FakeChildEvents> events = std::make_shared<FakeChildEvents>();
  FakeLauncher launcher;
  std::ostringstream out, err;
  // Must stay the last member: its constructor is given the events, the streams and the bound
  // launcher, and members are set up in the order of their declaration. It is also the first to be
  // destroyed, while the things it uses still exist.
  BackendSupervisor supervisor;
};

TEST(BackendSupervisor, RestartsAnEndedBackendWithGrowingPauses) {
  FakeSupervision run;
  run.supervisor.start();
  EXPECT_EQ(run.supervisor.child(), 100);

  // Ends at once: said so with its status, then started again a second later.
  run.events->clock += 300ms;
  // A run of 300 ms is reported as "exited at once"; pid 101 below lasts 5 s and gets the plain
  // wording.
  run.events->child_exits(100, exit_status(2));
  EXPECT_EQ(run.supervisor.child(), std::nullopt);
  EXPECT_EQ(run.err.str(),
            "Sorvane backend (pid 100) exited at once with exit status 2; restarting it in 1 s\n");
  EXPECT_EQ(run.events->fire_timer(), 1s);
  EXPECT_EQ(run.supervisor.child(), 101);

  // Each further end in a row waits twice as long, up to a minute.
  std::vector<std::chrono::milliseconds> pauses;
  // Pids 101 to 107 are the second to eighth ends in a row. The first one cost 1 s, so these cost
  // 2, 4, 8, 16 and 32 s and then twice the 60 s limit. A run of 5 s is too short to start the
  // count over.
  for (pid_t pid = 101; pid < 108; ++pid) {
    run.events->clock += 5s;
    run.events->child_exits(pid, SIGSEGV);
    pauses.push_back(run.events->fire_timer());
  }
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 32s, 60s, 60s}));
  EXPECT_NE(run.err.str().find("Sorvane backend (pid 101) exited with signal 11"),
            std::string::npos);

  // A backend that ran steadily for a while starts the pauses over.
  run.events->clock += 10min;
  run.events->child_exits(108, exit_status(0));
  EXPECT_EQ(run.events->fire_timer(), 1s);
  // Pids 100 to 109: the first launch and nine restarts.
  EXPECT_EQ(run.launcher.launched.size(), 10u);
  EXPECT_EQ(run.launcher.launched.front(), "/bin/server /etc/config");
  EXPECT_NE(run.out.str().find("Started Sorvane backend (pid 109)\n"), std::string::npos);
}

TEST(BackendSupervisor, RetriesARefusedRestart) {
  FakeSupervision run;
  run.supervisor.start();
  run.events->clock += 2s;
  run.events->child_exits(100, exit_status(1));
  // Set after the first launch, so that the restart is what gets refused. The refusal counts as
  // another failure in a row, so the pause grows from 1 s to 2 s, and the next try gets pid 101
  // because the refused one used none.
  run.launcher.refuse = true;
  EXPECT_EQ(run.events->fire_timer(), 1s);
  EXPECT_NE(run.err.str().find("Failed to start Sorvane backend: No such file or directory\n"
                               "Sorvane backend did not start; restarting it in 2 s\n"),
            std::string::npos);
  run.launcher.refuse = false;
  EXPECT_EQ(run.events->fire_timer(), 2s);
  EXPECT_EQ(run.supervisor.child(), 101);
}

TEST(BackendSupervisor, NeverRestartsAfterStop) {
  for (const bool stop_while_waiting : {false, true}) {
    SCOPED_TRACE(stop_while_waiting ? "stopped during the pause" : "stopped while running");
    FakeSupervision run;
    run.supervisor.start();
    if (stop_while_waiting) {
      // The end is reported first here, so stop() meets a pending restart timer and no child. In
      // the other order it meets a running child, and the end that follows must not start a timer.
      run.events->child_exits(100, exit_status(1));
      run.supervisor.stop();
    } else {
      run.supervisor.stop();
      run.events->child_exits(100, SIGKILL);
    }
    EXPECT_TRUE(run.events->timers.empty());
    EXPECT_EQ(run.launcher.launched.size(), 1u);
    // A reaped child is never signalled: its pid may be another process's by now.
    EXPECT_EQ(run.launcher.killed,
              stop_while_waiting ? std::vector<pid_t>{} : std::vector<pid_t>{100});
    EXPECT_EQ(run.supervisor.child(), std::nullopt);
  }
}

// Each question is asked at a tick, every 10 s from the launch: 'y' answered, 'n' not answered,
// '-' still open at the next tick. No answer for 30 s kills the child, once.
TEST(BackendSupervisor, KillsABackendThatStopsAnswering) {
  const struct {
    const char* script;
    int killed_at_tick;  // 0: never
  } cases[] = {
      {"yyyyyyyy", 0}, {"nnn", 3},  // never answered since its launch
      {"---", 3},                   // accepts but never replies, as a stopped process does
      {"yyynnn", 6},                // answered, then stopped
      {"ynnynnn", 7},               // one answer starts the count again
      {"yy-nn", 5},    {"nnynnynny", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto probe = std::make_shared<FakeProbe>();
    FakeSupervision run(probe);
    run.supervisor.start();
    int killed_at = 0;
    // A kill can come at the tick itself, when the question before it is still open ("---"), or
    // with a negative answer ("nnn"), so both places are checked. In "nnynnynny" 30 s have also
    // passed at tick 3, but the question asked then is answered, and the child lives.
    for (int tick = 1; c.script[tick - 1] != '\0' && killed_at == 0; ++tick) {
      EXPECT_EQ(run.events->fire_timer(), 10s);
      if (!run.launcher.killed.empty()) {
        killed_at = tick;
      } else if (c.script[tick - 1] != '-') {
        probe->answer(c.script[tick - 1] == 'y');
        if (!run.launcher.killed.empty()) killed_at = tick;
      }
    }
    EXPECT_EQ(killed_at, c.killed_at_tick);
    if (c.killed_at_tick == 0) continue;
    EXPECT_EQ(run.launcher.killed, (std::vector<pid_t>{100}));
    EXPECT_EQ(
        run.err.str(),
        "Sorvane backend (pid 100) has not answered for 30 s; killing it to start it again\n");
    // Nothing more is asked of a child that is ending.
    EXPECT_TRUE(run.events->timers.empty());
    EXPECT_FALSE(probe->open);
  }
}

// The killed child ends through the usual path; its successor is given its own 30 s, and one
// that never answers is killed no faster than the restart pauses grow.
TEST(BackendSupervisor, RestartsASilentBackendWithGrowingPauses) {
  auto probe = std::make_shared<FakeProbe>();
  FakeSupervision run(probe);
  run.supervisor.start();
  std::vector<std::chrono::seconds> launch_gaps;
  auto launched_at = run.events->clock;
  for (pid_t pid = 100; pid < 104; ++pid) {
    // With no answers, three ticks of 10 s bring the kill. The check for an open question is there
    // because answer() requires one, and a tick that kills leaves none.
    while (run.launcher.killed.empty()) {
      run.events->fire_timer();
      if (probe->open) probe->answer(false);
    }
    EXPECT_EQ(run.launcher.killed, (std::vector<pid_t>{pid}));
    // Emptied so that the loop above can wait for the next child's kill. The fake launcher merely
    // notes the kill, so the child's end has to be reported by hand.
    run.launcher.killed.clear();
    run.events->child_exits(pid, SIGKILL);
    run.events->fire_timer();  // the restart
    ASSERT_EQ(run.supervisor.child(), pid + 1);
    launch_gaps.push_back(
        std::chrono::duration_cast<std::chrono::seconds>(run.events->clock - launched_at));
    launched_at = run.events->clock;
  }
  // A gap is the 30 s of silence plus the restart pause: 30 + 1, 30 + 2, 30 + 4 and 30 + 8.
  EXPECT_EQ(launch_gaps, (std::vector<std::chrono::seconds>{31s, 32s, 34s, 38s}));
  EXPECT_NE(
      run.err.str().find(
          "Sorvane backend (pid 100) has not answered for 30 s; killing it to start it again\n"
          "Sorvane backend (pid 100) exited with signal 9 (Killed); restarting it in 1 s\n"),
      std::string::npos);

  // One that answered for a long while before it stopped starts the pauses over.
  for (int tick = 0; tick < 12; ++tick) {
    run.events->fire_timer();
    probe->answer(true);
  }
  while (run.launcher.killed.empty()) {
    run.events->fire_timer();
    if (probe->open) probe->answer(false);
  }
  run.events->child_exits(104, SIGKILL);
  EXPECT_EQ(run.events->fire_timer(), 1s);
  EXPECT_EQ(run.supervisor.child(), 105);
}

// A question open when the child ends, or when the application exits, is abandoned: its late
// answer can never reach the next child, and no timer is left behind.
TEST(BackendSupervisor, AbandonsTheOpenQuestionWithItsChild) {
  for (const bool at_exit : {true, false}) {
    SCOPED_TRACE(at_exit ? "stopped during a question" : "ended during a question");
    auto probe = std::make_shared<FakeProbe>();
    FakeSupervision run(probe);
    run.supervisor.start();
    // The first tick, 10 s after the launch, is what opens the question that is then left
    // unanswered.
    run.events->fire_timer();
    ASSERT_TRUE(probe->open);
    if (at_exit) {
      run.supervisor.stop();
      EXPECT_TRUE(run.events->timers.empty());
    } else {
      run.events->child_exits(100, exit_status(1));
    }
    EXPECT_EQ(probe->abandoned, 1);
    EXPECT_FALSE(probe->open);
    if (at_exit) continue;

    // The next child is first asked a whole period after its own launch.
    EXPECT_EQ(run.events->fire_timer(), 1s);
    EXPECT_EQ(run.supervisor.child(), 101);
    EXPECT_EQ(run.events->fire_timer(), 10s);
    // One question went to pid 100 and one to pid 101.
    EXPECT_EQ(probe->asked, 2);
  }
}

// Only a child of its own is asked and killed: a backend found running or started by hand is
// left alone.
TEST(BackendSupervisor, NeverWatchesWithoutAChildOfItsOwn) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "launch refused" : "nothing to launch");
    auto probe = std::make_shared<FakeProbe>();
    std::optional<LaunchPlan> plan;
    if (refused) plan = LaunchPlan{"/bin/server", "/etc/config"};
    FakeSupervision run(probe, plan);
    // Has to be set before start(), which makes the first launch; constructing the supervisor
    // launches nothing.
    run.launcher.refuse = refused;
    run.supervisor.start();
    // A refused first launch leaves no timer, neither for a question nor for another try. This
    // differs from a refused restart, which is tried again after a pause.
    EXPECT_TRUE(run.events->timers.empty());
    EXPECT_EQ(probe->asked, 0);
    run.supervisor.stop();
    EXPECT_TRUE(run.launcher.killed.empty());
  }
}

// The child's end is told to the run loop for real, and the pid stops being signalled once
// reaped.
TEST(BackendSupervisor, ReapsThroughTheRunLoop) {
  Sandbox sandbox;
  // Read permission is enough, since /bin/sh is the program and the script merely its argument.
  sandbox.write_file("{tmp}/exit.sh", "exit 3\n", fs::perms::owner_read);
  std::ostringstream out, err;
  BackendSupervisor supervisor(LaunchPlan{"/bin/sh", sandbox.expand("{tmp}/exit.sh")},
                               make_main_loop_child_events(), out, err, system_child_control());
  supervisor.start();
  // Copied now, because the supervisor forgets the pid once the end is reported, and the waitpid
  // check below still needs it.
  const auto pid = supervisor.child();
  ASSERT_TRUE(pid.has_value()) << err.str();
  EXPECT_TRUE(eventually([&] {
    // Runs the default main context without blocking, which gives the child watch its chance to
    // reap the script and tell the supervisor.
    g_main_context_iteration(nullptr, FALSE);
    return !supervisor.child().has_value();
  }));
  EXPECT_EQ(::waitpid(*pid, nullptr, WNOHANG), -1);  // already reaped: not a zombie of ours
  EXPECT_NE(err.str().find("exited at once with exit status 3; restarting it in 1 s"), std::string::npos);
  // The end has scheduled a restart in 1 s on the real main loop; stopping drops it, so the script
  // is not started again.
  supervisor.stop();
}

}  // namespace
}  // namespace quenbry
