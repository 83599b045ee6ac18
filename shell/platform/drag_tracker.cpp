#include "platform/drag_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace quenbry {
namespace {

SurfacePoint plus(SurfacePoint a, SurfacePoint b) { return {a.x + b.x, a.y + b.y}; }

long distance(SurfacePoint a, SurfacePoint b) {
  return static_cast<long>(std::abs(a.x - b.x)) + std::abs(a.y - b.y);
}

}  // namespace

DragTracker::DragTracker(SurfacePoint origin, SurfacePoint pointer)
    : grab_(pointer), start_(origin), pointer_on_output_(plus(origin, pointer)) {}

SurfacePoint DragTracker::follow(SurfacePoint pointer) {
  const SurfacePoint against_press = plus(start_, pointer);
  // The drag is asked for a moment after the press, and the pointer may have gone far by the
  // first report: that report only sets where the pointer is, the surface moves from the next
  // one on, once a step of the pointer is known.
  if (!reported_) {
    reported_ = true;
    pointer_on_output_ = against_press;
    return start_;
  }
  if (reports_ == Reports::kUnknown && !asked_.empty()) {
    // Against the press, the pointer drifts from the grab point by the whole move; against the
    // current place, by the few steps the surface lags behind: only a move of many steps tells.
    const long moved = distance(asked_.back(), start_);
    const long drift = distance(pointer, grab_);
    // Not before the compositor has surely applied one of the places asked for.
    if (asked_.size() == kUnconfirmedPlaces && moved >= kTellingMove &&
        moved >= kTellingSteps * longest_step_) {
      if (4 * drift > 3 * moved) reports_ = Reports::kAgainstThePress;
      if (4 * drift < moved) reports_ = Reports::kAgainstTheCurrentPlace;
    }
  }
  SurfacePoint best = against_press;
  if (reports_ != Reports::kAgainstThePress) {
    const SurfacePoint heading = plus(pointer_on_output_, pointer_step_);
    for (const SurfacePoint& place : asked_) {
      const SurfacePoint reading = plus(place, pointer);
      if (distance(reading, heading) < distance(best, heading)) best = reading;
    }
  }
  pointer_step_ = {best.x - pointer_on_output_.x, best.y - pointer_on_output_.y};
  longest_step_ = std::max(longest_step_, distance(best, pointer_on_output_));
  pointer_on_output_ = best;
  const SurfacePoint next{best.x - grab_.x, best.y - grab_.y};
  if (asked_.empty() || !(asked_.back() == next)) {
    asked_.push_back(next);
    if (asked_.size() > kUnconfirmedPlaces) asked_.pop_front();
  }
  return next;
}

}  // namespace quenbry
