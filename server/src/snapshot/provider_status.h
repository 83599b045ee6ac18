#pragma once
// What the service knows about a provider besides its figures: whether it ever
// had any, how old they are, how fast its quotas go and where they come from.
// These become the record's `available`, `reason`, `updated_at`, `stale`,
// `pace` and `demo` fields.
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/time_text.h"
#include "snapshot/provider.h"
#include "snapshot/quota_history.h"

namespace sorvane {

// What a configured source promises about a provider it feeds.
struct SourceExpectation {
  std::chrono::seconds stale_after{0};  // figures older than this are stale
  bool demo = false;
};

struct ProviderStatus {
  std::optional<SourceExpectation> expected;  // none: no configured source feeds it
  std::optional<Instant> updated_at;          // when the figures were last known to hold
  std::string missing_reason;                 // why the source has nothing to give
  // One per quota id the record lists; a quota that leaves the list is forgotten.
  std::map<std::string, QuotaHistory, std::less<>> histories;

  // The record's quotas as read at `at`.
  void record_history(const nlohmann::json& record, Instant at);
};

inline constexpr std::string_view kNoSourceReason = "no source";
inline constexpr std::string_view kStartingReason = "starting";

// Strictly older than the limit; a limit of zero never goes stale.
bool is_stale(Instant updated_at, std::chrono::seconds stale_after, Instant now);

// When figures of that age turn stale: the first whole second past the limit.
Instant stale_from(Instant updated_at, std::chrono::seconds stale_after);

// The record as published, with the status fields added and each quota's pace
// (the positional fields follow them). A provider without figures shows the
// default record (no quotas), marked unavailable, with the reason; stale figures
// give the reason too, when the source knows one.
nlohmann::json status_record(Provider provider, const nlohmann::json& record,
                             const ProviderStatus& status, Instant now);

}  // namespace sorvane
