#include "core/main_loop_timer.h"

#include <algorithm>

namespace sorvane {

void MainLoopTimer::start_repeating(std::chrono::milliseconds interval,
                                    std::function<void()> on_fire) {
  start(interval, true, std::move(on_fire));
}

void MainLoopTimer::start_once(std::chrono::milliseconds delay, std::function<void()> on_fire) {
  start(delay, false, std::move(on_fire));
}

void MainLoopTimer::start(std::chrono::milliseconds interval, bool repeat,
                          std::function<void()> on_fire) {
  stop();
  repeat_ = repeat;
  on_fire_ = std::move(on_fire);
  // Capped so that far-off alarms (a weekly reset) do not overflow guint.
  const auto capped = std::clamp<std::chrono::milliseconds::rep>(interval.count(), 0, 86'400'000);
  source_id_ = g_timeout_add(static_cast<guint>(capped), &MainLoopTimer::dispatch, this);
}

void MainLoopTimer::stop() {
  if (source_id_ != 0) {
    g_source_remove(source_id_);
    source_id_ = 0;
  }
}

gboolean MainLoopTimer::dispatch(gpointer self) {
  auto* timer = static_cast<MainLoopTimer*>(self);
  const bool repeat = timer->repeat_;
  if (!repeat) timer->source_id_ = 0;
  // Copy first: the callback may restart this timer and replace on_fire_.
  auto on_fire = timer->on_fire_;
  on_fire();
  return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace sorvane
