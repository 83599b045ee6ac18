#pragma once
// Moves a surface with the pointer when the surface can only learn where the pointer is within
// itself, and the compositor places it (a layer surface moved through its margins).
//
// Compositors differ in what they report while a button is held over a surface that moves:
// some give positions against where the surface was at the press (wlroots), others against
// where it is now, with the move applied a frame or so after it was asked for. Each report is
// read against every place the surface may be in, and the reading nearest to the pointer's
// last known place wins: the pointer moves a few pixels between reports, the readings lie a
// whole move apart.
#include <cstddef>
#include <deque>

namespace quenbry {

struct SurfacePoint {
  int x = 0;
  int y = 0;
  bool operator==(const SurfacePoint&) const = default;
};

class DragTracker {
 public:
  // `origin`: the surface's place; `pointer`: the pointer within the surface at the press.
  DragTracker(SurfacePoint origin, SurfacePoint pointer);

  // A pointer position reported within the surface: where the surface goes next.
  SurfacePoint follow(SurfacePoint pointer);

 private:
  // Places asked for that the compositor may not have applied yet.
  static constexpr std::size_t kUnconfirmedPlaces = 4;

  SurfacePoint grab_;
  SurfacePoint start_;
  SurfacePoint pointer_on_output_;
  std::deque<SurfacePoint> asked_;
};

}  // namespace quenbry
