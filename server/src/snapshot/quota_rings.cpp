/*
 * Picks at most two entries of a quota list and returns them by index. Quotas that are not ring
 * candidates take no part. A provider drawn as pools gets its first two candidates; for the others
 * window lengths decide, and the main ring is settled first because a second one is looked for
 * only beside a short main window. A quota of unknown length counts as neither short nor long.
 */
#include "snapshot/quota_rings.h"

#include <cstdlib>

#include "snapshot/quota_catalog.h"

namespace sorvane {
namespace {

// The length a quota counts with: its own, else what its id stands for.
std::optional<int> length_of(Provider provider, const Quota& quota) {
  return quota.window_minutes ? quota.window_minutes : nominal_minutes(provider, quota.id);
}

bool is_short(Provider provider, const Quota& quota) {
  const auto length = length_of(provider, quota);
  return length && *length <= kLongestShortWindow;
}

// The catalog's weekly ring (Claude's seven_day, Codex's weekly).
bool is_weekly(Provider provider, const Quota& quota) {
  const KnownQuota* known = known_quota(provider, quota.id);
  return known && known->ring_candidate && known->window_minutes == kWeekMinutes;
}

}  // namespace

bool is_long_window(Provider provider, const Quota& quota) {
  const auto length = length_of(provider, quota);
  return length && *length > kLongestShortWindow;
}

Rings ring_quotas(Provider provider, const std::vector<Quota>& quotas) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < quotas.size(); ++i)
    if (is_ring_candidate(provider, quotas[i].id)) candidates.push_back(i);
  Rings rings;
  if (candidates.empty()) return rings;

  if (info(provider).ring_style == RingStyle::pools) {
    rings.main = candidates[0];
    if (candidates.size() > 1) rings.second = candidates[1];
    return rings;
  }

  for (std::size_t i : candidates) {
    if (!is_short(provider, quotas[i])) continue;
    // Strictly shorter wins, so of two equal windows the earlier in the list stays. Both
    // dereferences hold because is_short() is true only for a known length.
    if (!rings.main || *length_of(provider, quotas[i]) < *length_of(provider, quotas[*rings.main]))
      rings.main = i;
  }
  if (!rings.main) {
    // No short window: the only one, or the longest (one of unknown length only
    // when no length is known at all).
    for (std::size_t i : candidates) {
      const auto length = length_of(provider, quotas[i]);
      if (!rings.main) {
        rings.main = i;
        continue;
      }
      const auto best = length_of(provider, quotas[*rings.main]);
      // An unknown length never displaces a ring already chosen: with lengths unknown, 10080 and
      // 43200 the ring moves to the second entry, then to the third.
      if (length && (!best || *length > *best)) rings.main = i;
    }
    return rings;
  }

  for (std::size_t i : candidates) {
    if (i == *rings.main) continue;
    if (is_weekly(provider, quotas[i])) {
      rings.second = i;
      return rings;
    }
  }
  for (std::size_t i : candidates) {
    if (i == *rings.main || !is_long_window(provider, quotas[i])) continue;
    const auto distance = [&](std::size_t at) {
      return std::abs(*length_of(provider, quotas[at]) - kWeekMinutes);
    };
    // Distance counts both ways: a 3-day window is 4 days off and a 30-day one 23, so the 3-day
    // one wins. On a tie the earlier stays.
    if (!rings.second || distance(i) < distance(*rings.second)) rings.second = i;
  }
  return rings;
}

}  // namespace sorvane
