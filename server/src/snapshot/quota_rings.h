#pragma once
// Which of a provider's quotas the orb draws as rings. The pages apply the same
// rule to the same list, so both sides always agree.
#include <optional>
#include <vector>

#include "snapshot/provider.h"
#include "snapshot/quota.h"

namespace sorvane {

struct Rings {
  std::optional<std::size_t> main;    // index into the list
  std::optional<std::size_t> second;  // only beside a main ring
  bool operator==(const Rings&) const = default;
};

// Pools: the first two in list order. Short and weekly: the shortest window of
// a day or less as the main ring, with the weekly one (else the one nearest a
// week among the longer) beside it; without a short window, the only or the
// longest window alone.
Rings ring_quotas(Provider provider, const std::vector<Quota>& quotas);

// A window of more than a day: the weekly kind.
bool is_long_window(Provider provider, const Quota& quota);

}  // namespace sorvane
