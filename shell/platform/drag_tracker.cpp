#include "platform/drag_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace quenbry {
namespace {

SurfacePoint plus(SurfacePoint a, SurfacePoint b) { return {a.x + b.x, a.y + b.y}; }
SurfacePoint minus(SurfacePoint a, SurfacePoint b) { return {a.x - b.x, a.y - b.y}; }

long length(SurfacePoint a) { return static_cast<long>(std::abs(a.x)) + std::abs(a.y); }

}  // namespace

DragTracker::DragTracker(SurfacePoint origin, SurfacePoint pointer)
    : grab_(pointer), start_(origin) {}

SurfacePoint DragTracker::hand_out(SurfacePoint place) {
  handed_out_.push_back(place);
  if (handed_out_.size() > kKeptPlaces) handed_out_.pop_front();
  return place;
}

SurfacePoint DragTracker::follow(SurfacePoint pointer) {
  // The drag is asked for a moment after the press, and the pointer may have gone far by the
  // first report: its step is only known from the second one on.
  const SurfacePoint step = reported_ ? minus(pointer, last_report_) : SurfacePoint{};
  const bool first = !reported_;
  reported_ = true;
  last_report_ = pointer;
  switch (reports_) {
    case Reports::kAgainstThePress:
      return hand_out(minus(plus(start_, pointer), grab_));
    case Reports::kAgainstTheCurrentPlace: {
      const std::size_t back = std::min(lag_, handed_out_.size());
      const SurfacePoint current = handed_out_[handed_out_.size() - back];
      return hand_out(minus(plus(current, pointer), grab_));
    }
    case Reports::kUnknown:
      break;
  }
  if (first) return hand_out(start_);
  const SurfacePoint next = learn(pointer, step);
  last_step_ = step;
  return next;
}

SurfacePoint DragTracker::release(SurfacePoint pointer) {
  // Nothing moved yet: both kinds of report read the same.
  if (!moved_) return minus(plus(start_, pointer), grab_);
  return follow(pointer);
}

SurfacePoint DragTracker::learn(SurfacePoint pointer, SurfacePoint step) {
  // Until the surface has moved, a report is against the press whatever the compositor.
  const SurfacePoint against_press = minus(plus(start_, pointer), grab_);
  if (!moved_) {
    longest_step_ = std::max(longest_step_, length(step));
    const long drift = length(minus(pointer, grab_));
    if (drift < std::max(kFirstMove, kFirstMoveSteps * longest_step_)) return hand_out(start_);
    moved_ = true;
    return hand_out(against_press);
  }
  // Applied, a place shifts the reports back by its distance from the start. Against the
  // pointer's own change of step, a shift that large is no hand's.
  const SurfacePoint change = minus(step, last_step_);
  long best = length(change);
  std::size_t applied = handed_out_.size();
  for (std::size_t i = 0; i < handed_out_.size(); ++i) {
    const long left = length(plus(change, minus(handed_out_[i], start_)));
    if (left < best) {
      best = left;
      applied = i;
    }
  }
  if (applied < handed_out_.size()) {
    reports_ = Reports::kAgainstTheCurrentPlace;
    lag_ = handed_out_.size() - applied;
    return hand_out(minus(plus(handed_out_[applied], pointer), grab_));
  }
  if (++reports_since_move_ >= kReportsToApply) reports_ = Reports::kAgainstThePress;
  return hand_out(against_press);
}

}  // namespace quenbry
