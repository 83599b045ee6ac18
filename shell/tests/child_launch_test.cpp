#include "backend/child_launch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace quenbry {
namespace {

using namespace std::chrono_literals;

bool ends_within(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (text.empty() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0))
      return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// Runs first in this binary: the fork below must happen while the process has one thread.
// The child dies with the process that started it, however that one ends.
TEST(LaunchChild, TheChildDiesWithItsParent) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t parent = ::fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    const auto launched = launch_child("/bin/sleep", "30");
    const pid_t child = launched ? launched.value() : -1;
    (void)!::write(pipe_fds[1], &child, sizeof child);
    ::raise(SIGKILL);
  }
  ::close(pipe_fds[1]);
  pid_t child = -1;
  ASSERT_EQ(::read(pipe_fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(pipe_fds[0]);
  ASSERT_GT(child, 0);
  ::waitpid(parent, nullptr, 0);
  EXPECT_TRUE(ends_within(child, 10s));
}

}  // namespace
}  // namespace quenbry
