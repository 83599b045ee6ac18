// The supervisor and its probe against the real backend on loopback: a server that stops
// answering (SIGSTOP) is killed and started again, and a new one answers.
#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backend/child_launch.h"
#include "backend/service_probe.h"
#include "backend/supervisor.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the main loop until `condition` holds; false when `timeout` passed first.
template <typename Condition>
bool run_loop_until(Condition condition, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so one that already holds succeeds without a turn
  // of the loop. The deadline is looked at only between calls, so a slow condition can overrun it.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration must not block, or a loop with no events would sleep past the deadline. The
    // pause is taken only when nothing was dispatched, which keeps a busy loop fast and an idle
    // one off the CPU.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A loopback socket bound to a port the system chose; listening or not, it never answers.
class QuietPort {
 public:
  explicit QuietPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address still has port 0 here, which lets the system choose; getsockname then reads back
    // the port it picked.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (listening && ::listen(fd_, 8) != 0))
      throw std::runtime_error("cannot bind a loopback port");
    port_ = ntohs(address.sin_port);
  }
  ~QuietPort() { close(); }
  QuietPort(const QuietPort&) = delete;
  QuietPort& operator=(const QuietPort&) = delete;
  // Can be called more than once: the descriptor is reset to -1, so the destructor does not close
  // a number that has since been given to another file.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

std::string origin_of(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Asks once and waits for the answer: nullopt when none came at all.
std::optional<bool> ask(ServiceProbe& probe) {
  std::optional<bool> answer;
  probe.start([&](bool answered) { answer = answered; });
  // The callback writes to a local variable by reference, so a question still open must be
  // cancelled before this function returns.
  if (!run_loop_until([&] { return answer.has_value(); })) probe.cancel();
  return answer;
}

std::unique_ptr<ServiceProbe> probe_of(int port, std::chrono::milliseconds timeout = 500ms) {
  auto probe = make_http_service_probe(origin_of(port), timeout);
  // Throws because a gtest ASSERT cannot be used in a function that returns a value; gtest reports
  // the exception as a failure of the test.
  if (!probe) throw std::runtime_error(probe.error());
  return std::move(probe.value());
}

// A demo server's configuration on a port no one else uses, with its log kept in the sandbox.
class ServerSandbox {
 public:
  ServerSandbox() {
    std::string pattern = (fs::path(testing::TempDir()) / "quenbry-silent-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    // Bound only to learn a free port number, and closed again because the server has to bind that
    // port itself.
    QuietPort free_port(false);
    port_ = free_port.port();
    free_port.close();
    std::ofstream(config()) << "{\"port\": " << port_ << ", \"sources\": [{\"type\": \"demo\"}]}";
  }
  ~ServerSandbox() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    fs::remove_all(root_, ignored);
  }
  ServerSandbox(const ServerSandbox&) = delete;
  ServerSandbox& operator=(const ServerSandbox&) = delete;

  std::string config() const { return (root_ / "sorvane.json").string(); }
  int port() const { return port_; }

 private:
  fs::path root_;
  int port_ = 0;
};

// Kills and reaps a server the test started itself.
struct ServerGuard {
  pid_t pid;
  ~ServerGuard() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(HttpServiceProbe, CountsOnlyAnHttpAnswer) {
  ServerSandbox sandbox;
  auto launched = launch_child(SORVANE_SERVER_BINARY, sandbox.config());
  ASSERT_TRUE(launched) << launched.error();
  // Declared after the sandbox and so destroyed before it: the server is dead and reaped before
  // its directory is removed.
  ServerGuard server{launched.value()};
  auto probe = probe_of(sandbox.port());
  // While the server is starting the answer is false or missing; comparing with true treats both
  // as a reason to ask again.
  ASSERT_TRUE(run_loop_until([&] { return ask(*probe) == true; }))
      << "the server never answered on " << origin_of(sandbox.port());

  // The kernel completes connections to a listening socket even if nobody accepts them, so this
  // probe connects and then gives up only at its timeout.
  QuietPort accepts_but_never_replies(true);
  QuietPort nothing_listens(false);
  const struct {
    const char* name;
    int port;
    bool answers;
  } cases[] = {
      {"the real server", sandbox.port(), true},
      {"a listener that never replies", accepts_but_never_replies.port(), false},
      {"nothing listening", nothing_listens.port(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = probe_of(c.port);
    // An empty optional does not equal false, so the negative cases need a callback that says
    // false, not mere silence.
    EXPECT_EQ(ask(*probe), c.answers);
  }

  // An abandoned question is never answered, not even by its timeout.
  auto abandoned = probe_of(accepts_but_never_replies.port(), 100ms);
  bool called = false;
  abandoned->start([&](bool) { called = true; });
  abandoned->cancel();
  // The condition never holds, so the loop runs for the full 300 ms, three times the probe's
  // timeout, and a late callback would have its chance to arrive.
  run_loop_until([] { return false; }, 300ms);
  EXPECT_FALSE(called);
}

TEST(BackendSupervisor, RestartsAStoppedServer) {
  ServerSandbox sandbox;
  std::ostringstream out, err;
  // The supervisor takes ownership of this probe; the test asks through a second one of its own,
  // so the two never share a pending question.
  auto watch_probe = probe_of(sandbox.port(), 250ms);
  BackendSupervisor supervisor(LaunchPlan{SORVANE_SERVER_BINARY, sandbox.config()},
                               make_main_loop_child_events(), out, err, system_child_control(),
                               {std::move(watch_probe), 200ms, 2s});
  supervisor.start();
  const std::optional<pid_t> first = supervisor.child();
  ASSERT_TRUE(first.has_value()) << err.str();
  auto probe = probe_of(sandbox.port());
  ASSERT_TRUE(run_loop_until([&] { return ask(*probe) == true; }))
      << "the server never answered on " << origin_of(sandbox.port()) << "\n"
      << err.str();

  // A stopped process keeps its pid and its listening socket and does not exit, so only its
  // silence can give it away.
  ASSERT_EQ(::kill(*first, SIGSTOP), 0);
  EXPECT_TRUE(run_loop_until(
      [&] {
        // The child may be missing between the kill and the restart, and a new pid alone does not
        // show a working server, so all three conditions must hold together.
        const auto child = supervisor.child();
        return child && child != first && ask(*probe) == true;
      },
      30s))
      << err.str();
  EXPECT_NE(err.str().find("Sorvane backend (pid " + std::to_string(*first) +
                           ") has not answered for 2 s; killing it to start it again\n"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(::waitpid(*first, nullptr, WNOHANG), -1);  // killed and reaped

  // Remembered before the stop, because the supervisor no longer reports a child once it has seen
  // it end.
  const std::optional<pid_t> last = supervisor.child();
  supervisor.stop();
  EXPECT_TRUE(run_loop_until([&] { return !supervisor.child().has_value(); }));
  if (last) {
    // Signal 0 delivers nothing and only checks that the pid exists. A zombie would still be
    // found, so -1 shows the child was reaped as well.
    EXPECT_EQ(::kill(*last, 0), -1);
  }
}

}  // namespace
}  // namespace quenbry
