#pragma once
// Shares are percentages of a quota: 0..100. Figures from outside (an endpoint,
// a log) may say anything; they are brought into range before they are shown.
#include "snapshot/usage_record.h"

namespace sorvane {

double clamp_share(double pct);
// True when any share had to be changed.
bool clamp_shares(ProviderUsage& usage);

}  // namespace sorvane
