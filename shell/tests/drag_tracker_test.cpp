#include "platform/drag_tracker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

namespace quenbry {
namespace {

// A compositor's view of a drag: the pointer on the output, and what it reports within the
// surface, given where the surface was at the press and where it stands now.
enum class Reports { kAgainstThePress, kAgainstTheCurrentPlace };

struct Simulation {
  SurfacePoint final_origin;
  int largest_jump = 0;  // between two successive places, in pixels along either axis
};

// `lag`: how many reports pass before a place asked for is applied.
Simulation drag(Reports reports, int lag, const std::vector<SurfacePoint>& path) {
  const SurfacePoint start{-166, 30};  // a right margin of 166 read as x = -166
  const SurfacePoint press{120, 150};
  const SurfacePoint pointer_at_press{start.x + press.x, start.y + press.y};
  DragTracker tracker(start, press);
  std::deque<SurfacePoint> pending;
  SurfacePoint applied = start;
  Simulation result{start};
  for (const SurfacePoint& on_output : path) {
    const SurfacePoint reported =
        reports == Reports::kAgainstThePress
            ? SurfacePoint{press.x + on_output.x - pointer_at_press.x,
                           press.y + on_output.y - pointer_at_press.y}
            : SurfacePoint{on_output.x - applied.x, on_output.y - applied.y};
    const SurfacePoint next = tracker.follow(reported);
    result.largest_jump = std::max({result.largest_jump, std::abs(next.x - result.final_origin.x),
                                    std::abs(next.y - result.final_origin.y)});
    result.final_origin = next;
    pending.push_back(next);
    if (static_cast<int>(pending.size()) > lag) {
      applied = pending.front();
      pending.pop_front();
    }
  }
  return result;
}

// `count` steps from `from`, each `step` long, or, `slowing`, from twice that down to nothing.
std::vector<SurfacePoint> straight(SurfacePoint from, SurfacePoint step, int count, bool slowing) {
  std::vector<SurfacePoint> path;
  SurfacePoint at = from;
  for (int i = 1; i <= count; ++i) {
    const int scale_num = slowing ? 2 * (count - i) : 1;
    const int scale_den = slowing ? count : 1;
    at = {at.x + step.x * scale_num / scale_den, at.y + step.y * scale_num / scale_den};
    path.push_back(at);
  }
  return path;
}

TEST(DragTracker, TheSurfaceFollowsThePointerWhateverTheCompositorReports) {
  const SurfacePoint pointer_at_press{-166 + 120, 30 + 150};
  struct Case {
    const char* what;
    Reports reports;
    int lag;
    SurfacePoint step;
    int steps;
    bool slowing = false;
    int late = 0;  // steps the pointer made before the drag was asked for
  };
  const Case cases[] = {
      {"against the press (wlroots), left and down", Reports::kAgainstThePress, 0, {-7, 3}, 60},
      {"against the press, fast", Reports::kAgainstThePress, 0, {-40, 25}, 20},
      {"against the current place, applied at once",
       Reports::kAgainstTheCurrentPlace,
       0,
       {-7, 3},
       60},
      {"against the current place, a report late",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-7, 3},
       60},
      {"against the current place, two reports late",
       Reports::kAgainstTheCurrentPlace,
       2,
       {5, -4},
       40},
      {"against the current place, late and fast",
       Reports::kAgainstTheCurrentPlace,
       2,
       {-40, 25},
       20},
      {"against the press, slowing to a stop", Reports::kAgainstThePress, 0, {-20, 12}, 30, true},
      {"against the current place, late, slowing to a stop",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-20, 12},
       30,
       true},
      {"against the press, asked for after 15 steps",
       Reports::kAgainstThePress,
       0,
       {-10, 7},
       30,
       false,
       15},
      {"against the current place, asked for after 15 steps",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-10, 7},
       30,
       false,
       15},
  };
  for (const Case& c : cases) {
    std::vector<SurfacePoint> path = straight(pointer_at_press, c.step, c.steps, c.slowing);
    path.erase(path.begin(), path.begin() + c.late);
    // The pointer rests at the end: a few reports of the same place.
    for (int i = 0; i < 4; ++i) path.push_back(path.back());
    const Simulation result = drag(c.reports, c.lag, path);
    const SurfacePoint end = path.back();
    const SurfacePoint expected{end.x - 120, end.y - 150};
    EXPECT_LE(std::abs(result.final_origin.x - expected.x), std::abs(c.step.x)) << c.what;
    EXPECT_LE(std::abs(result.final_origin.y - expected.y), std::abs(c.step.y)) << c.what;
    // Never runs away: no place is further from the last than a few of the longest pointer
    // steps (the steps made before the drag come at once).
    const int longest_step = (c.slowing ? 2 : 1) * std::max(std::abs(c.step.x), std::abs(c.step.y));
    EXPECT_LE(result.largest_jump, (c.late + 3) * longest_step) << c.what;
  }
}

TEST(DragTracker, APressWithoutMovementLeavesTheSurfaceWhereItIs) {
  DragTracker tracker({-166, 30}, {120, 150});
  EXPECT_EQ(tracker.follow({120, 150}), (SurfacePoint{-166, 30}));
  EXPECT_EQ(tracker.follow({120, 150}), (SurfacePoint{-166, 30}));
}

}  // namespace
}  // namespace quenbry
