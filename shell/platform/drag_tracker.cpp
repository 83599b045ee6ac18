#include "platform/drag_tracker.h"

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
  SurfacePoint best = plus(start_, pointer);
  for (const SurfacePoint& place : asked_) {
    const SurfacePoint reading = plus(place, pointer);
    if (distance(reading, pointer_on_output_) < distance(best, pointer_on_output_)) best = reading;
  }
  pointer_on_output_ = best;
  const SurfacePoint next{best.x - grab_.x, best.y - grab_.y};
  if (asked_.empty() || !(asked_.back() == next)) {
    asked_.push_back(next);
    if (asked_.size() > kUnconfirmedPlaces) asked_.pop_front();
  }
  return next;
}

}  // namespace quenbry
