#pragma once
// A named quota: one limit a provider reports (a 5-hour window, a weekly one, a
// model pool, extra usage), the unit the service works in from collector to record.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_text.h"

namespace sorvane {

struct Quota {
  std::string id;     // stable key
  std::string label;  // what a person reads
  double used_pct = 0;
  std::optional<Instant> resets_at;  // none: no reset known or pending
  std::optional<int> window_minutes;
  bool operator==(const Quota&) const = default;
};

// More than any provider reports; a peer listing more is cut short here.
inline constexpr std::size_t kMaxQuotas = 16;

// A quota whose reset has passed has been reset: nothing used, nothing pending.
Quota settle(Quota quota, Instant now);
void settle(std::vector<Quota>& quotas, Instant now);

// A share as records carry it: 0..100, two decimals (the pages round for display
// anyway, and fewer digits mean fewer events for changes nobody can see).
double tidy_share(double pct);

// A window length read from outside: whole minutes, or none when it is not a
// usable length.
std::optional<int> window_minutes_from(double minutes);

// The record's form of a quota, with `pace` null (the status adds it).
nlohmann::json quota_json(const Quota& quota);
// A quota in the record's form, or none when it is not one (no text id, no
// numeric share). Other members of the wrong type are taken as absent.
std::optional<Quota> quota_from_json(const nlohmann::json& value);
// The record's `quotas`, the entries that are quotas, at most kMaxQuotas.
std::vector<Quota> quotas_of(const nlohmann::json& record);

const Quota* find_quota(const std::vector<Quota>& quotas, std::string_view id);

}  // namespace sorvane
