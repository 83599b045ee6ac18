/*
 * Delivers child exits and timers as callbacks from GLib's default main context. The std::function
 * moves to the heap and its pointer is released to the new source, whose destroy notify frees it
 * when the source goes, fired or removed.
 */
#include <glib.h>

#include "backend/child_events.h"
#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

class MainLoopChildEvents final : public ChildEvents {
 public:
  Clock::time_point now() override { return Clock::now(); }

  void watch_child(pid_t pid, std::function<void(int)> exited) override {
    using Callback = std::function<void(int)>;
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid, gint status, gpointer data) { (*static_cast<Callback*>(data))(status); },
        std::make_unique<Callback>(std::move(exited)).release(),
        support::destroy_released<Callback>);
  }

  unsigned start_timer(std::chrono::milliseconds delay, std::function<void()> due) override {
    using Callback = std::function<void()>;
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<Callback*>(data))();
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Callback>(std::move(due)).release(), support::destroy_released<Callback>);
  }

  // `id` must still be pending: a timer that fired removes itself, so its owner has to forget the
  // id inside the callback.
  void cancel_timer(unsigned id) override { g_source_remove(id); }
};

}  // namespace

std::unique_ptr<ChildEvents> make_main_loop_child_events() {
  return std::make_unique<MainLoopChildEvents>();
}

}  // namespace quenbry
