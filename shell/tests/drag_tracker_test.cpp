#include "platform/drag_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Where the pointer is on the output, and when, in milliseconds.
struct Sample {
  SurfacePoint at;
  std::uint32_t time = 0;
};

// `lag`: how many reports pass before a place asked for is applied; `uneven_lag`: one more
// every third report.
Simulation drag(Reports reports, int lag, const std::vector<Sample>& path,
                bool uneven_lag = false) {
  const SurfacePoint start{-166, 30};  // a right margin of 166 read as x = -166
  const SurfacePoint press{120, 150};
  const SurfacePoint pointer_at_press{start.x + press.x, start.y + press.y};
  DragTracker tracker(start, press);
  std::deque<SurfacePoint> pending;
  SurfacePoint applied = start;
  Simulation result{start};
  for (std::size_t i = 0; i < path.size(); ++i) {
    const SurfacePoint on_output = path[i].at;
    const SurfacePoint reported =
        reports == Reports::kAgainstThePress
            ? SurfacePoint{press.x + on_output.x - pointer_at_press.x,
                           press.y + on_output.y - pointer_at_press.y}
            : SurfacePoint{on_output.x - applied.x, on_output.y - applied.y};
    // The last report comes with the release.
    const SurfacePoint next = i + 1 < path.size() ? tracker.follow(reported, path[i].time)
                                                  : tracker.release(reported, path[i].time);
    result.largest_jump = std::max({result.largest_jump, std::abs(next.x - result.final_origin.x),
                                    std::abs(next.y - result.final_origin.y)});
    result.final_origin = next;
    pending.push_back(next);
    while (static_cast<int>(pending.size()) > lag + (uneven_lag && i % 3 == 0 ? 1 : 0)) {
      applied = pending.front();
      pending.pop_front();
    }
  }
  return result;
}

constexpr std::uint32_t kStepMs = 8;

// `count` steps from `from`, each `step` long, or, `slowing`, from twice that down to nothing.
std::vector<Sample> straight(SurfacePoint from, SurfacePoint step, int count, bool slowing) {
  std::vector<Sample> path;
  SurfacePoint at = from;
  for (int i = 1; i <= count; ++i) {
    const int scale_num = slowing ? 2 * (count - i) : 1;
    const int scale_den = slowing ? count : 1;
    at = {at.x + step.x * scale_num / scale_den, at.y + step.y * scale_num / scale_den};
    path.push_back({at, 1000 + kStepMs * static_cast<std::uint32_t>(i)});
  }
  return path;
}

// As the toolkit hands motion on: one report a frame, so a report may carry several steps of
// the pointer, as many as `merged` says in turn.
std::vector<Sample> coalesced(const std::vector<Sample>& path, const std::vector<int>& merged) {
  std::vector<Sample> kept;
  std::size_t turn = 0;
  for (std::size_t i = merged[0] - 1; i < path.size(); i += merged[++turn % merged.size()])
    kept.push_back(path[i]);
  return kept;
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
    int late = 0;               // steps the pointer made before the drag was asked for
    std::vector<int> merged{};  // pointer steps per report, in turn; one by default
    bool uneven_lag = false;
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
      {"against the press, uneven reports",
       Reports::kAgainstThePress,
       0,
       {-10, 7},
       30,
       false,
       0,
       {1, 2}},
      {"against the press, reports of up to four steps",
       Reports::kAgainstThePress,
       0,
       {-10, 7},
       40,
       false,
       0,
       {1, 4, 1, 3, 2}},
      {"against the press, a stall after a slow start",
       Reports::kAgainstThePress,
       0,
       {-10, 7},
       40,
       false,
       0,
       {1, 1, 1, 1, 4, 1, 1, 3}},
      {"against the current place, late, a stall after a slow start",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-10, 7},
       40,
       false,
       0,
       {1, 1, 1, 1, 4, 1, 1, 3}},
      {"against the current place, late, uneven reports",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-10, 7},
       30,
       false,
       0,
       {1, 2}},
      {"against the current place, late, reports of up to four steps",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-10, 7},
       40,
       false,
       0,
       {1, 4, 1, 3, 2}},
      {"against the current place, uneven lag and reports",
       Reports::kAgainstTheCurrentPlace,
       1,
       {-10, 7},
       30,
       false,
       0,
       {1, 2},
       true},
      {"against the press, a short drag", Reports::kAgainstThePress, 0, {-3, 2}, 4},
      {"against the current place, a short drag", Reports::kAgainstTheCurrentPlace, 1, {-3, 2}, 4},
  };
  for (const Case& c : cases) {
    std::vector<Sample> path = straight(pointer_at_press, c.step, c.steps, c.slowing);
    path.erase(path.begin(), path.begin() + c.late);
    if (!c.merged.empty()) path = coalesced(path, c.merged);
    // The pointer rests at the end: a few reports of the same place.
    for (int i = 0; i < 4; ++i) path.push_back({path.back().at, path.back().time + kStepMs});
    const Simulation result = drag(c.reports, c.lag, path, c.uneven_lag);
    const SurfacePoint end = path.back().at;
    const SurfacePoint expected{end.x - 120, end.y - 150};
    EXPECT_LE(std::abs(result.final_origin.x - expected.x), std::abs(c.step.x)) << c.what;
    EXPECT_LE(std::abs(result.final_origin.y - expected.y), std::abs(c.step.y)) << c.what;
    // Never runs away: no place is further from the last than the first move, a few of the
    // longest pointer steps or the steps made before the drag, which come at once.
    const int most_merged =
        c.merged.empty() ? 1 : *std::max_element(c.merged.begin(), c.merged.end());
    const int longest_step =
        (c.slowing ? 2 : most_merged) * std::max(std::abs(c.step.x), std::abs(c.step.y));
    EXPECT_LE(result.largest_jump, std::max(32, (c.late + 4) * longest_step)) << c.what;
  }
}

// A drag of (-300, 200) on sway as the widget received it: against the press, one or two of
// the pointer's steps (8 ms apart) per report. Read as against the current place, it ran off
// the screen.
TEST(DragTracker, FollowsADragRecordedOnSway) {
  const SurfacePoint reports[] = {{110, 132},  {100, 138},  {80, 152},   {70, 158},   {50, 172},
                                  {30, 185},   {20, 192},   {10, 198},   {0, 205},    {-30, 225},
                                  {-50, 238},  {-70, 252},  {-90, 265},  {-100, 272}, {-120, 285},
                                  {-130, 292}, {-150, 305}, {-170, 318}, {-180, 325}};
  DragTracker tracker({-166, 30}, {120, 125});
  const auto time = [](SurfacePoint report) {
    return static_cast<std::uint32_t>(5000 + 8 * (120 - report.x) / 10);
  };
  for (const SurfacePoint& report : reports) {
    const SurfacePoint next = tracker.follow(report, time(report));
    EXPECT_GE(next.x, -166 - 300);
    EXPECT_LE(next.y, 30 + 200);
  }
  // Released after a pause.
  EXPECT_EQ(tracker.release({-180, 325}, time({-180, 325}) + 100),
            (SurfacePoint{-166 - 300, 30 + 200}));
}

TEST(DragTracker, APressWithoutMovementLeavesTheSurfaceWhereItIs) {
  DragTracker tracker({-166, 30}, {120, 150});
  EXPECT_EQ(tracker.follow({120, 150}, 10), (SurfacePoint{-166, 30}));
  EXPECT_EQ(tracker.follow({120, 150}, 26), (SurfacePoint{-166, 30}));
  EXPECT_EQ(tracker.release({120, 150}, 40), (SurfacePoint{-166, 30}));
}

}  // namespace
}  // namespace quenbry
