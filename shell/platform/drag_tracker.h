#pragma once
// Moves a surface with the pointer when the surface can only learn where the pointer is within
// itself, and the compositor places it (a layer surface moved through its margins).
//
// Compositors differ in what they report while a button is held over a surface that moves:
// some give positions against where the surface was at the press (sway), others against where
// it is now, with a move applied a report or two after it was asked for. Guessing between the
// two at every step feeds on itself, so they are told apart once: the surface stays until the
// pointer is well away from where it was grabbed, makes one move larger than a pointer step,
// and stays there for a few reports. Against the current place, the reports then jump back by
// that move, which a hand's motion, judged by its speed from the reports' times, cannot
// explain; against the press they go on smoothly.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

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

  // A pointer position reported within the surface while the button is held, with the
  // report's time in milliseconds: where the surface goes next.
  SurfacePoint follow(SurfacePoint pointer, std::uint32_t time);
  // The position reported with the release: where the surface ends.
  SurfacePoint release(SurfacePoint pointer, std::uint32_t time);

 private:
  enum class Reports { kUnknown, kAgainstThePress, kAgainstTheCurrentPlace };
  struct Report {
    SurfacePoint pointer;
    std::uint32_t time = 0;
  };
  // The first move waits until the pointer is this many of its longest steps, and at least
  // kFirstMove pixels, away from the grab point.
  static constexpr long kFirstMoveSteps = 3;
  static constexpr long kFirstMove = 32;
  // Reports after the first move within which a compositor that reports against the current
  // place has applied it.
  static constexpr std::size_t kWatchedReports = 4;
  // Longer between two reports, the pointer is taken to have stopped in between.
  static constexpr std::int32_t kPauseMs = 50;

  SurfacePoint hand_out(SurfacePoint place);
  SurfacePoint against_press(SurfacePoint pointer) const;
  // Before the kind is known: the first move, then the watch for its jump.
  SurfacePoint learn(const Report& report, bool last);
  // How far the reports since the first move stray from a hand's steady motion, read against
  // the press, or against the first move from watched report `applied_from` on.
  long strain(std::size_t applied_from) const;

  SurfacePoint grab_;
  SurfacePoint start_;
  Reports reports_ = Reports::kUnknown;
  std::optional<Report> last_;
  long longest_step_ = 0;
  // From the report before the first move on.
  std::vector<Report> watched_;
  SurfacePoint first_move_;
  // The places handed out, the latest last.
  std::deque<SurfacePoint> handed_out_;
  // Against the current place: how many reports pass between handing a place out and a report
  // against it.
  std::size_t lag_ = 1;
};

}  // namespace quenbry
