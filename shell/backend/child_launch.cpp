#include "backend/child_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <climits>
#include <system_error>

namespace quenbry {
namespace {

support::Error system_error(int code) {
  return support::fail(std::generic_category().message(code));
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Between fork and exec only async-signal-safe calls: the child reports a failure as its errno
// through `report`, which closes on a successful exec.
[[noreturn]] void run_child(const char* program, char* const argv[], int null_fd, int report,
                            pid_t parent) {
  // The backend dies with the shell, even when the shell is killed or crashes.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  if (::dup2(null_fd, STDOUT_FILENO) < 0 || ::dup2(null_fd, STDERR_FILENO) < 0) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  }
  // The child owns only the three standard streams and the report pipe (close-on-exec); the
  // shell's display connection and web process sockets must not live on in the backend.
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
    if (fd != report) ::close(fd);
  ::syscall(SYS_close_range, 1024u, UINT_MAX, 0u);
  ::execv(program, argv);
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

support::Result<pid_t> launch_child(const std::string& program, const std::string& argument) {
  Descriptor null_fd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null_fd.get() < 0) return system_error(errno);
  std::array<int, 2> pipe_fds{};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return system_error(errno);
  Descriptor read_end(pipe_fds[0]);
  Descriptor write_end(pipe_fds[1]);

  std::array<char*, 3> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                            nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return system_error(errno);
  if (pid == 0) run_child(program.c_str(), argv.data(), null_fd.get(), write_end.get(), parent);

  write_end.reset();
  int child_error = 0;
  ssize_t got;
  do {
    got = ::read(read_end.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof child_error)) {
    // The failed child is ours to reap; nobody else will see it.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return system_error(child_error);
  }
  return pid;
}

void kill_child(pid_t pid) {
  // A pid of 0 or below would signal a whole group, never a single child.
  if (pid > 0) ::kill(pid, SIGKILL);
}

}  // namespace quenbry
