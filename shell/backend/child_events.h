#pragma once
// What the supervisor needs of the run loop: a clock, timers and word of a child's end.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>

namespace quenbry {

class ChildEvents {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~ChildEvents() = default;
  virtual Clock::time_point now() = 0;
  // Reaps `pid` when it ends and calls `exited` once with its wait status.
  virtual void watch_child(pid_t pid, std::function<void(int wait_status)> exited) = 0;
  // Calls `due` once after `delay`, unless cancelled first.
  virtual unsigned start_timer(std::chrono::milliseconds delay, std::function<void()> due) = 0;
  virtual void cancel_timer(unsigned id) = 0;
};

// The GLib main loop's child watches and timeouts.
std::unique_ptr<ChildEvents> make_main_loop_child_events();

}  // namespace quenbry
