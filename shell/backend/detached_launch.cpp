#include "backend/detached_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <array>

namespace quenbry {
namespace {

std::error_code system_error(int code) { return {code, std::generic_category()}; }

class SpawnFileActions {
 public:
  SpawnFileActions() { status_ = posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() {
    if (status_ == 0) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  int status() const { return status_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  int status_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { status_ = posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() {
    if (status_ == 0) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int status() const { return status_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  int status_;
};

// The child owns only the three standard streams; anything else the shell holds open (display
// connection, web process sockets) must not outlive the shell inside the backend.
int prepare_descriptors(posix_spawn_file_actions_t* actions) {
  if (int rc = posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0))
    return rc;
  if (int rc = posix_spawn_file_actions_adddup2(actions, STDOUT_FILENO, STDERR_FILENO)) return rc;
  return posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
}

// A fresh program expects an empty signal mask and SIGPIPE at its default, whatever the shell's
// libraries did to their own process.
int prepare_signals(posix_spawnattr_t* attributes) {
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (int rc = posix_spawnattr_setsigmask(attributes, &empty)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(attributes, &defaults)) return rc;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

std::variant<pid_t, std::error_code> launch_detached(const std::string& program,
                                                     const std::string& argument) {
  SpawnFileActions actions;
  if (actions.status() != 0) return system_error(actions.status());
  if (int rc = prepare_descriptors(actions.get())) return system_error(rc);
  SpawnAttributes attributes;
  if (attributes.status() != 0) return system_error(attributes.status());
  if (int rc = prepare_signals(attributes.get())) return system_error(rc);

  std::array<char*, 3> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                            nullptr};
  pid_t pid = 0;
  // glibc's posix_spawn returns only after the exec, so exec errors come back here as well.
  if (int rc = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(),
                           environ)) {
    return system_error(rc);
  }
  return pid;
}

}  // namespace quenbry
