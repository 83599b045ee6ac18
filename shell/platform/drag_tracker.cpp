#include "platform/drag_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quenbry {
namespace {

SurfacePoint plus(SurfacePoint a, SurfacePoint b) { return {a.x + b.x, a.y + b.y}; }
SurfacePoint minus(SurfacePoint a, SurfacePoint b) { return {a.x - b.x, a.y - b.y}; }

long length(SurfacePoint a) { return static_cast<long>(std::abs(a.x)) + std::abs(a.y); }

// Milliseconds from `earlier` to `later`, across the clock's wrap.
std::int32_t elapsed(std::uint32_t earlier, std::uint32_t later) {
  return static_cast<std::int32_t>(later - earlier);
}

constexpr std::size_t kKeptPlaces = 8;

}  // namespace

DragTracker::DragTracker(SurfacePoint origin, SurfacePoint pointer)
    : grab_(pointer), start_(origin) {}

SurfacePoint DragTracker::hand_out(SurfacePoint place) {
  handed_out_.push_back(place);
  if (handed_out_.size() > kKeptPlaces) handed_out_.pop_front();
  return place;
}

SurfacePoint DragTracker::against_press(SurfacePoint pointer) const {
  return minus(plus(start_, pointer), grab_);
}

SurfacePoint DragTracker::follow(SurfacePoint pointer, std::uint32_t time) {
  const Report report{pointer, time};
  switch (reports_) {
    case Reports::kAgainstThePress:
      return hand_out(against_press(pointer));
    case Reports::kAgainstTheCurrentPlace: {
      const SurfacePoint current =
          handed_out_[handed_out_.size() - std::min(lag_, handed_out_.size())];
      return hand_out(minus(plus(current, pointer), grab_));
    }
    case Reports::kUnknown:
      break;
  }
  const SurfacePoint next = learn(report, false);
  last_ = report;
  return next;
}

SurfacePoint DragTracker::release(SurfacePoint pointer, std::uint32_t time) {
  if (reports_ != Reports::kUnknown) return follow(pointer, time);
  // Nothing moved yet: both kinds of report read the same.
  if (watched_.empty()) return against_press(pointer);
  return learn({pointer, time}, true);
}

SurfacePoint DragTracker::learn(const Report& report, bool last) {
  if (watched_.empty()) {
    // The drag is asked for a moment after the press, and the pointer may have gone far by
    // the first report: a step is only known from the second one on.
    if (!last_) return hand_out(start_);
    longest_step_ = std::max(longest_step_, length(minus(report.pointer, last_->pointer)));
    const long drift = length(minus(report.pointer, grab_));
    if (drift < std::max(kFirstMove, kFirstMoveSteps * longest_step_)) return hand_out(start_);
    // Until the surface has moved, a report is against the press whatever the compositor.
    watched_ = {*last_, report};
    first_move_ = against_press(report.pointer);
    return hand_out(first_move_);
  }
  watched_.push_back(report);
  if (!last && watched_.size() < 2 + kWatchedReports) return hand_out(first_move_);

  std::size_t applied_from = watched_.size();  // never: against the press
  long least = strain(applied_from);
  for (std::size_t from = 2; from < watched_.size(); ++from) {
    const long candidate = strain(from);
    if (candidate < least) {
      least = candidate;
      applied_from = from;
    }
  }
  if (applied_from == watched_.size()) {
    reports_ = Reports::kAgainstThePress;
    return hand_out(against_press(report.pointer));
  }
  reports_ = Reports::kAgainstTheCurrentPlace;
  // Watched report 1 handed the first move out.
  lag_ = applied_from - 1;
  return hand_out(minus(plus(first_move_, report.pointer), grab_));
}

long DragTracker::strain(std::size_t applied_from) const {
  const SurfacePoint shift = minus(first_move_, start_);
  const auto on_output = [&](std::size_t i) {
    const SurfacePoint pointer = plus(start_, watched_[i].pointer);
    return i >= applied_from ? plus(pointer, shift) : pointer;
  };
  long total = 0;
  for (std::size_t i = 2; i < watched_.size(); ++i) {
    const SurfacePoint step = minus(on_output(i), on_output(i - 1));
    const SurfacePoint before = minus(on_output(i - 1), on_output(i - 2));
    const std::int32_t now = elapsed(watched_[i - 1].time, watched_[i].time);
    const std::int32_t then = elapsed(watched_[i - 2].time, watched_[i - 1].time);
    // The step the pointer's speed leads to expect; none across a pause.
    SurfacePoint expected;
    if (then > 0 && then <= kPauseMs && now >= 0 && now <= kPauseMs) {
      const double scale = static_cast<double>(now) / then;
      expected = {static_cast<int>(std::lround(before.x * scale)),
                  static_cast<int>(std::lround(before.y * scale))};
    }
    total += length(minus(step, expected));
  }
  return total;
}

}  // namespace quenbry
