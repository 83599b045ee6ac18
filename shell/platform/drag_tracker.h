#pragma once
// Moves a surface with the pointer when the surface can only learn where the pointer is within
// itself, and the compositor places it (a layer surface moved through its margins).
//
// Compositors differ in what they report while a button is held over a surface that moves:
// some give positions against where the surface was at the press (wlroots), others against
// where it is now, with a move applied a frame or so after it was asked for. Which one it is
// shows once the surface has moved well beyond a pointer step. Until then, and among the places
// that may be current, the reading nearest to where the pointer was heading wins.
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
  enum class Reports { kUnknown, kAgainstThePress, kAgainstTheCurrentPlace };
  // Places asked for that the compositor may not have applied yet.
  static constexpr std::size_t kUnconfirmedPlaces = 4;
  // The least move after which the reports may tell which kind they are.
  static constexpr long kTellingMove = 24;
  static constexpr long kTellingSteps = 8;

  SurfacePoint grab_;
  SurfacePoint start_;
  SurfacePoint pointer_on_output_;
  SurfacePoint pointer_step_;
  long longest_step_ = 0;
  bool reported_ = false;
  std::deque<SurfacePoint> asked_;
  Reports reports_ = Reports::kUnknown;
};

}  // namespace quenbry
