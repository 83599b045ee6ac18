#pragma once
// A GLib timeout owned by an object: destroying the owner removes the source,
// so a callback can never reach a destroyed object.
#include <glib.h>

#include <chrono>
#include <functional>

namespace sorvane {

class MainLoopTimer {
 public:
  MainLoopTimer() = default;
  MainLoopTimer(const MainLoopTimer&) = delete;
  MainLoopTimer& operator=(const MainLoopTimer&) = delete;
  ~MainLoopTimer() { stop(); }

  // Calls on_fire every interval until stopped.
  void start_repeating(std::chrono::milliseconds interval, std::function<void()> on_fire);
  // Calls on_fire once after delay; replaces any pending timer.
  void start_once(std::chrono::milliseconds delay, std::function<void()> on_fire);
  void stop();
  bool active() const { return source_id_ != 0; }

 private:
  void start(std::chrono::milliseconds interval, bool repeat, std::function<void()> on_fire);
  static gboolean dispatch(gpointer self);

  guint source_id_ = 0;
  bool repeat_ = false;
  std::function<void()> on_fire_;
};

}  // namespace sorvane
