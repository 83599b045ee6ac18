#pragma once
// Moves a surface with the pointer when the surface can only learn where the pointer is within
// itself, and the compositor places it (a layer surface moved through its margins).
//
// Compositors differ in what they report while a button is held over a surface that moves:
// some give positions against where the surface was at the press (sway), others against where
// it is now, with a move applied a report or two after it was asked for. Guessing between the
// two from every small step feeds on itself, so they are told apart once: the surface stays
// until the pointer is well away from where it was grabbed, then makes one move larger than
// any pointer step. A compositor of the second kind shows that move as a jump back in what it
// reports, and how many reports later it came tells which place each later report is read
// against; with no jump soon after, the reports are against the press.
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

  // A pointer position reported within the surface while the button is held: where the
  // surface goes next.
  SurfacePoint follow(SurfacePoint pointer);
  // The position reported with the release: where the surface ends.
  SurfacePoint release(SurfacePoint pointer);

 private:
  enum class Reports { kUnknown, kAgainstThePress, kAgainstTheCurrentPlace };
  // The first move waits until the pointer is this many of its longest steps, and at least
  // kFirstMove pixels, away from the grab point.
  static constexpr long kFirstMoveSteps = 3;
  static constexpr long kFirstMove = 32;
  // Reports after the first move within which a compositor that reports against the current
  // place has surely applied it.
  static constexpr int kReportsToApply = 6;
  // Places kept, one per report: reports against the current place read against the one
  // handed out a fixed number of reports before.
  static constexpr std::size_t kKeptPlaces = kReportsToApply + 2;

  SurfacePoint hand_out(SurfacePoint place);
  // Before the kind is known: the first move, then a watch for its jump.
  SurfacePoint learn(SurfacePoint pointer, SurfacePoint step);

  SurfacePoint grab_;
  SurfacePoint start_;
  Reports reports_ = Reports::kUnknown;
  bool reported_ = false;
  bool moved_ = false;
  SurfacePoint last_report_;
  SurfacePoint last_step_;
  long longest_step_ = 0;
  int reports_since_move_ = 0;
  // The places handed out, the latest last.
  std::deque<SurfacePoint> handed_out_;
  // Against the current place: how many reports pass between handing a place out and a report
  // against it.
  std::size_t lag_ = 1;
};

}  // namespace quenbry
