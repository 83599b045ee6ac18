/*
 * Brings usage percentages into 0..100 in place and reports whether a figure was altered.
 */
#include "snapshot/share_range.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

// NaN is caught first because std::clamp would hand it back.
double clamp_share(double pct) { return std::isnan(pct) ? 0 : std::clamp(pct, 0.0, 100.0); }

bool clamp_shares(ProviderUsage& usage) {
  bool changed = false;
  for (Quota& quota : usage.quotas) {
    const double clamped = clamp_share(quota.used_pct);
    changed |= clamped != quota.used_pct || std::isnan(quota.used_pct);
    quota.used_pct = clamped;
  }
  return changed;
}

}  // namespace sorvane
