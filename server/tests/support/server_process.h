#pragma once
// Runs the real sorvane-server binary as a child process. Every child is
// killed by its pid when its owner goes away; every wait is bounded.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::testing {

using Environment = std::map<std::string, std::string>;

// The environment a test gives its children: this process's own, with
// overrides (an empty value removes a variable).
std::vector<std::string> child_environment(const Environment& overrides);

struct RunResult {
  int exit_code = -1;  // -1: did not end in time (and was killed)
  std::string out;
  std::string err;
};

// Runs to completion (or kills after timeout).
RunResult run_binary(const std::vector<std::string>& argv, const Environment& env,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const Environment& env,
               const std::filesystem::path& stderr_file);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The next line on the child's standard output, if one comes in time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  void signal(int number);
  // Exit status once the child ends in time; nullopt otherwise.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  bool reaped_ = false;
};

// sorvane-server on a config; waits for its "listening on" line.
class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& config, const std::filesystem::path& work_dir,
                const Environment& env = {});
  std::uint16_t port() const { return port_; }
  ChildProcess& process() { return process_; }
  // Everything the server wrote to standard error so far.
  std::string log_text() const;

 private:
  std::filesystem::path stderr_file_;
  ChildProcess process_;
  std::uint16_t port_ = 0;
};

std::string server_binary();

}  // namespace sorvane::testing
