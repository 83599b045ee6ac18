#include "snapshot/share_range.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

double clamp_share(double pct) { return std::isnan(pct) ? 0 : std::clamp(pct, 0.0, 100.0); }

bool clamp_shares(ProviderUsage& usage) {
  bool changed = false;
  for (QuotaWindow* window : {&usage.primary, &usage.secondary}) {
    const double clamped = clamp_share(window->used_pct);
    changed |= clamped != window->used_pct || std::isnan(window->used_pct);
    window->used_pct = clamped;
  }
  return changed;
}

}  // namespace sorvane
