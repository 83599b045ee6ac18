#pragma once
// What counts as a change of a quota's figure: only a change adds a row.
#include <chrono>
#include <optional>

#include "history/quota_sample.h"

namespace sorvane::history {

// Sources that give a reset as "in N seconds" move it by a second or so from
// one reading to the next; a real reset moves it by a whole window.
inline constexpr std::chrono::seconds kResetJitter{120};

// The row a reading adds after `last` (none: the quota has no row yet), or
// nothing when share, reset, label and window length are all unchanged. A reset
// within the jitter of the last one keeps the last one's instant, so that a
// window keeps one reset time; rows never go back in time.
std::optional<StoredChange> change_from(const std::optional<StoredChange>& last,
                                        const QuotaSample& reading);

}  // namespace sorvane::history
