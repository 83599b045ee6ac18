#include "backend/supervisor.h"

#include <fcntl.h>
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
#include <sstream>
#include <thread>
#include <vector>

#include "backend/detached_launch.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Variables = std::map<std::string, std::string>;

EnvironmentLookup environment_of(Variables variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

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
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  // The child's wait status once it has ended, within a bounded wait.
  std::optional<int> reap() {
    int status = 0;
    const bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return std::nullopt;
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
    std::string pattern = (fs::path(testing::TempDir()) / "quenbry-supervisor-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "home");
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
        {"{data}", (root_ / "home/Library/Application Support/Sorvane").string()},
        {"{home}", (root_ / "home").string()},
        {"{src}", (root_ / "src/shell").string()},
        {"{tmp}", root_.string()},
    };
    for (const auto& [name, value] : names) {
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
    std::ofstream(file) << text;
    fs::permissions(file, perms);
  }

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

struct StartUp {
  std::string out;
  std::string err;
  bool registered = false;
  std::optional<pid_t> child;
};

StartUp start_up(StateRegistry& state, const Sandbox& sandbox, const Variables& variables) {
  std::ostringstream out, err;
  spawn_backend(state, {sandbox.environment(variables), sandbox.expand("{src}"), out, err});
  const BackendProcess* process = state.try_get<BackendProcess>();
  return {out.str(), err.str(), process != nullptr,
          process ? process->child : std::optional<pid_t>()};
}

TEST(BackendCandidates, BuildsPathsByPlainConcatenation) {
  const struct {
    std::optional<std::string> home;
    const char* data_folder;
  } cases[] = {
      {"/home/ada", "/home/ada/Library/Application Support/Sorvane"},
      {"/home/ada/", "/home/ada//Library/Application Support/Sorvane"},
      {std::nullopt, "/Library/Application Support/Sorvane"},
      {"", "/Library/Application Support/Sorvane"},
      {"/home/\xff\xfe", "/Library/Application Support/Sorvane"},
      {"/home/\xed\xa0\x80", "/Library/Application Support/Sorvane"},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.home));
    const auto candidates = backend_candidates(
        environment_of(c.home ? Variables{{"HOME", *c.home}} : Variables{}), "/src/a/shell");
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
  const char* variable = "QUENBRY_TEST_BACKEND_OVERRIDE";
  ::unsetenv(variable);
  EXPECT_EQ(resolve_backend_path(variable, sandbox.expand("{tmp}/primary"), "/fallback"),
            sandbox.expand("{tmp}/primary"));
  ::setenv(variable, "/from/environment", 1);
  EXPECT_EQ(resolve_backend_path(variable, sandbox.expand("{tmp}/primary"), "/fallback"),
            "/from/environment");
  ::unsetenv(variable);
}

TEST(SpawnBackend, LaunchesTheResolvedPairDetached) {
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
    EXPECT_EQ(sandbox.wait_for_record(),
              (std::vector<std::string>{sandbox.expand(c.interpreter_at), "1",
                                        sandbox.expand(c.script_at), fs::current_path().string()}));

    const std::string fd_dir = "/proc/" + std::to_string(*result.child) + "/fd";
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
    EXPECT_TRUE(result.registered);
    EXPECT_EQ(result.child, std::nullopt);
  }
}

TEST(SpawnBackend, ReportsALaunchTheSystemRefused) {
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

  const StartUp second = start_up(state, sandbox, {{"HOME", "{home}"}});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(second.child, first.child);
}

TEST(KillBackend, KillsTheRunningChildAndKeepsTheHandle) {
  Sandbox sandbox;
  sandbox.install_interpreter("{data}/venv/bin/python");
  sandbox.install_file("{data}/server.py");
  StateRegistry state;
  const StartUp started = start_up(state, sandbox, {{"HOME", "{home}"}});
  ChildGuard guard(started.child);
  ASSERT_TRUE(started.child.has_value()) << started.err;
  ASSERT_FALSE(sandbox.wait_for_record().empty());

  kill_backend(state);
  kill_backend(state);  // a second exit request signals the same, still unreaped, pid

  const std::optional<int> status = guard.reap();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  EXPECT_EQ(state.try_get<BackendProcess>()->child, started.child);
}

TEST(KillBackend, IgnoresAChildThatAlreadyEnded) {
  Sandbox sandbox;
  sandbox.write_file("{tmp}/exit.sh", "exit 3\n", fs::perms::owner_read);
  const auto launched = launch_detached("/bin/sh", sandbox.expand("{tmp}/exit.sh"));
  ASSERT_TRUE(std::holds_alternative<pid_t>(launched));
  const pid_t pid = std::get<pid_t>(launched);
  ChildGuard guard(pid);
  ASSERT_TRUE(guard.wait_until_dead());

  StateRegistry state;
  auto process = std::make_shared<BackendProcess>();
  process->child = pid;
  state.manage(process);
  kill_backend(state);
  kill_backend(state);

  EXPECT_EQ(process->child, pid);
  const std::optional<int> status = guard.reap();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));  // the signal to the ended child changed nothing
  EXPECT_EQ(WEXITSTATUS(*status), 3);
}

TEST(KillBackend, DoesNothingWithoutAChild) {
  StateRegistry unregistered;
  kill_backend(unregistered);
  EXPECT_EQ(unregistered.try_get<BackendProcess>(), nullptr);

  StateRegistry without_child;
  without_child.manage(std::make_shared<BackendProcess>());
  kill_backend(without_child);
  EXPECT_EQ(without_child.try_get<BackendProcess>()->child, std::nullopt);
}

}  // namespace
}  // namespace quenbry
