#pragma once
// A quota's points over a range, thinned for drawing as they stream in: all of
// them while they fit, else the first, the last, and the lowest and highest of
// each slice of the range, so that peaks and resets survive.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/time_text.h"

namespace sorvane::history {

struct Point {
  Instant at;
  double used_pct = 0;
  bool operator==(const Point&) const = default;
};

class PointThinner {
 public:
  // At most max_points (at least 4) points for a range from..to.
  PointThinner(Instant from, Instant to, std::size_t max_points);
  // In time order.
  void add(Point point);
  std::vector<Point> points() const;
  bool empty() const { return !first_; }

 private:
  struct Slice {
    std::optional<Point> low;
    std::optional<Point> high;
  };
  void add_to_slice(const Point& point);

  Instant from_;
  Instant to_;
  std::size_t max_points_;
  std::vector<Point> all_;     // while they fit
  std::vector<Slice> slices_;  // once they do not
  std::optional<Point> first_;
  std::optional<Point> last_;
};

}  // namespace sorvane::history
