/*
 * Decides whether a reading differs enough from the last stored row to add another.
 */
#include "history/change_rule.h"

#include <algorithm>

namespace sorvane::history {
namespace {

bool same_reset(const std::optional<Instant>& a, const std::optional<Instant>& b) {
  // Two missing resets match; a missing one never matches a present one.
  if (!a || !b) return !a && !b;
  return (*a > *b ? *a - *b : *b - *a) <= kResetJitter;
}

}  // namespace

std::optional<StoredChange> change_from(const std::optional<StoredChange>& last,
                                        const QuotaSample& reading) {
  if (!last) return StoredChange{reading.at, reading.figure};
  Figure figure = reading.figure;
  // Taking over the stored reset first lets the comparison below ignore jitter: a reset 90 s away
  // is no change, one 121 s away is.
  if (same_reset(figure.resets_at, last->figure.resets_at))
    figure.resets_at = last->figure.resets_at;
  if (figure == last->figure) return std::nullopt;
  return StoredChange{std::max(reading.at, last->at), std::move(figure)};
}

}  // namespace sorvane::history
