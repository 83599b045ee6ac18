/*
 * Both directions work by suffix: an empty one names the plain fields, "_secondary" the second
 * set. Writing reads the list into parallel vectors of quotas and paces, picks up to two indexes
 * into them, by fixed id or by the ring rule, and passes each to write_ring. Reading builds at
 * most one quota per suffix from its positional share and sorts the result into catalog order.
 */
#include "snapshot/legacy_fields.h"

#include <algorithm>
#include <string>
#include <vector>

#include "snapshot/quota.h"
#include "snapshot/quota_catalog.h"
#include "snapshot/quota_rings.h"

namespace sorvane {
namespace {

using nlohmann::json;

constexpr std::string_view kSecondary = "_secondary";

// Holds references only, so both vectors must outlive it. A pace belongs to the quota at the same
// index.
struct Listed {
  const std::vector<Quota>& quotas;
  const std::vector<json>& paces;  // each quota's pace; empty: none has one
};

std::string field(std::string_view name, std::string_view suffix) {
  return std::string(name).append(suffix);
}

// Without an index the five fields are still written, as share 0, status NORMAL, empty times and a
// null pace, so figures from an earlier write do not linger. An index must lie inside the quota
// list; the pace is looked up with a bounds check because paces may be empty.
void write_ring(json& record, std::string_view suffix, const Listed& listed,
                std::optional<std::size_t> index) {
  const Quota* quota = index ? &listed.quotas[*index] : nullptr;
  const double used = quota ? tidy_share(quota->used_pct) : 0;
  record[field("rate_limit_pct", suffix)] = used;
  // The status follows the rounded share: 99.996 is written as 100 and so reads EXHAUSTED.
  record[field("status", suffix)] = quota_status(used);
  record[field("reset_time", suffix)] = "";
  record[field("resetsAt", suffix)] =
      quota && quota->resets_at ? format_instant(*quota->resets_at) : std::string();
  const json* pace = index && *index < listed.paces.size() ? &listed.paces[*index] : nullptr;
  record[field("pace", suffix)] = pace && pace->is_object() ? *pace : json(nullptr);
}

void erase_ring(json& record, std::string_view suffix) {
  for (const char* name : {"rate_limit_pct", "status", "reset_time", "resetsAt", "pace"})
    record.erase(field(name, suffix));
}

std::optional<std::size_t> index_of(const Listed& listed, std::string_view id) {
  for (std::size_t i = 0; i < listed.quotas.size(); ++i)
    if (listed.quotas[i].id == id) return i;
  return std::nullopt;
}

// A quota named `id` from a record's positional fields, or null when the
// share is not there.
json legacy_quota(Provider provider, std::string_view id, const json& record,
                  std::string_view suffix) {
  const auto pct = record.find(field("rate_limit_pct", suffix));
  if (pct == record.end() || !pct->is_number()) return nullptr;
  // The positional fields carry neither a label nor a window length, so both come from the id.
  Quota quota{std::string(id), quota_label(provider, id), pct->get<double>(), std::nullopt,
              nominal_minutes(provider, id)};
  const auto resets = record.find(field("resetsAt", suffix));
  if (resets != record.end() && resets->is_string())
    quota.resets_at = parse_instant(resets->get_ref<const std::string&>());
  return quota_json(quota);
}

// Counts the provider's catalog entries ahead of the id: for antigravity, gemini is 0 and claude
// 1. An id the catalog lacks gets the full count and sorts last.
int display_rank(Provider provider, std::string_view id) {
  int rank = 0;
  for (const auto& known : kKnownQuotas) {
    if (known.provider != provider) continue;
    if (known.id == id) return rank;
    ++rank;
  }
  return rank;
}

}  // namespace

// Exactly 90 is still NORMAL, while exactly 100 is already EXHAUSTED.
std::string_view quota_status(double used_pct) {
  if (used_pct >= 100) return "EXHAUSTED";
  if (used_pct > 90) return "LOW";
  return "NORMAL";
}

void write_legacy_fields(Provider provider, json& record) {
  std::vector<Quota> quotas;
  std::vector<json> paces;
  const auto list = record.find("quotas");
  if (list != record.end() && list->is_array()) {
    for (const auto& entry : *list) {
      if (quotas.size() == kMaxQuotas) break;
      auto quota = quota_from_json(entry);
      // A skipped entry must add to neither vector, or the paces after it would shift onto the
      // wrong quotas.
      if (!quota) continue;
      quotas.push_back(std::move(*quota));
      const auto pace = entry.find("pace");
      paces.push_back(pace == entry.end() ? json(nullptr) : *pace);
    }
  }
  write_legacy_fields(provider, quotas, paces, record);
}

void write_legacy_fields(Provider provider, const std::vector<Quota>& quotas,
                         const std::vector<json>& paces, json& record) {
  const ProviderInfo& meta = info(provider);
  const Listed listed{quotas, paces};
  std::optional<std::size_t> plain, secondary;
  // An id that is not in the list gives no index, and its fields are then written empty; no other
  // quota takes its place.
  if (meta.legacy_fields_by_id) {
    plain = index_of(listed, meta.legacy_plain_id);
    secondary = index_of(listed, meta.legacy_secondary_id);
  } else {
    const Rings rings = ring_quotas(provider, listed.quotas);
    plain = rings.main;
    secondary = rings.second;
    // One ring only: old pages still find the weekly figure in the _secondary fields.
    if (!secondary && meta.always_secondary && plain &&
        is_long_window(provider, listed.quotas[*plain]))
      secondary = plain;
  }
  write_ring(record, "", listed, plain);
  // Codex without a second ring loses the _secondary fields, even ones already in the record: a
  // leftover share of 0 there would come back from quotas_from_legacy as a weekly quota.
  if (secondary || meta.always_secondary)
    write_ring(record, kSecondary, listed, secondary);
  else
    erase_ring(record, kSecondary);
}

json quotas_from_legacy(Provider provider, const json& record) {
  const ProviderInfo& meta = info(provider);
  std::vector<json> quotas;
  if (!record.is_object()) return json::array();
  for (const auto& [id, suffix] : {std::pair{meta.legacy_plain_id, std::string_view()},
                                   std::pair{meta.legacy_secondary_id, kSecondary}}) {
    json quota = legacy_quota(provider, id, record, suffix);
    if (!quota.is_null()) quotas.push_back(std::move(quota));
  }
  // The loop yields the plain quota first, but for antigravity that is claude, rank 1, so the sort
  // moves gemini, rank 0, ahead of it.
  std::stable_sort(quotas.begin(), quotas.end(), [provider](const json& a, const json& b) {
    return display_rank(provider, a["id"].get_ref<const std::string&>()) <
           display_rank(provider, b["id"].get_ref<const std::string&>());
  });
  return json(std::move(quotas));
}

void complete_quotas(Provider provider, json& record) {
  if (!record.is_object()) return;
  const auto list = record.find("quotas");
  // An empty array counts as a list and stays empty; otherwise positional zeros would turn into
  // quotas at 0. A `quotas` member of another type is replaced.
  if (list != record.end() && list->is_array()) return;
  record["quotas"] = quotas_from_legacy(provider, record);
}

}  // namespace sorvane
