/*
 * Thins a stream of points to a fixed budget without knowing its length beforehand. add() keeps
 * every point until one too many arrives, then sorts them all into equal time slices that remember
 * just their extremes, and points() puts the result back in time order.
 */
#include "history/point_thinner.h"

#include <algorithm>

namespace sorvane::history {

// A `to` before `from` becomes an empty range, which keeps the span in add_to_slice() at 1 or
// more. The minimum of 4 guarantees at least one slice.
PointThinner::PointThinner(Instant from, Instant to, std::size_t max_points)
    : from_(from), to_(std::max(from, to)), max_points_(std::max<std::size_t>(max_points, 4)) {}

void PointThinner::add(Point point) {
  if (!first_) first_ = point;
  last_ = point;
  if (slices_.empty()) {
    all_.push_back(point);
    if (all_.size() <= max_points_) return;
    // The first and the last take two places; every slice takes two at most.
    slices_.resize((max_points_ - 2) / 2);
    for (const Point& earlier : all_) add_to_slice(earlier);
    all_.clear();
    all_.shrink_to_fit();
    return;
  }
  add_to_slice(point);
}

void PointThinner::add_to_slice(const Point& point) {
  // Counting both ends keeps the index in bounds: for a range 0..99 and 4 slices, offset 99 gives
  // 99 * 4 / 100 = 3.
  const auto span = (to_ - from_).count() + 1;
  const auto offset = std::clamp<std::int64_t>((point.at - from_).count(), 0, span - 1);
  Slice& slice =
      slices_[static_cast<std::size_t>(offset * static_cast<std::int64_t>(slices_.size()) / span)];
  if (!slice.low || point.used_pct < slice.low->used_pct) slice.low = point;
  if (!slice.high || point.used_pct > slice.high->used_pct) slice.high = point;
}

std::vector<Point> PointThinner::points() const {
  if (slices_.empty()) return all_;
  std::vector<Point> out{*first_};
  // One point can be the first, a slice's low and its high at once; comparing with the previous
  // output keeps it from appearing twice in a row.
  auto keep = [&out](const Point& point) {
    if (!(out.back() == point)) out.push_back(point);
  };
  for (const Slice& slice : slices_) {
    if (!slice.low) continue;
    const bool low_first = slice.low->at <= slice.high->at;
    keep(low_first ? *slice.low : *slice.high);
    keep(low_first ? *slice.high : *slice.low);
  }
  keep(*last_);
  return out;
}

}  // namespace sorvane::history
