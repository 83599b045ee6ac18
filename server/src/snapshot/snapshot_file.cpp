#include "snapshot/snapshot_file.h"

#include <algorithm>
#include <cmath>

#include "core/json_text.h"
#include "snapshot/legacy_fields.h"
#include "snapshot/quota.h"
#include "snapshot/quota_catalog.h"
#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

Result<nlohmann::json> records_by_key(const nlohmann::json& document) {
  if (document.is_object()) return document;
  if (!document.is_array()) return fail("not a JSON object or list");
  nlohmann::json keyed = nlohmann::json::object();
  for (const auto& record : document) {
    const auto field = record.is_object() ? record.find("provider") : record.end();
    const auto provider = field != record.end() && field->is_string()
                              ? provider_from_name(field->get_ref<const std::string&>())
                              : std::nullopt;
    if (!provider) return fail("a record without a known \"provider\"");
    keyed[std::string(info(*provider).key)] = record;
  }
  return keyed;
}

std::optional<std::string> check_record(const ProviderInfo& meta, const nlohmann::json& record) {
  const std::string key(meta.key);
  if (!record.is_object()) return "\"" + key + "\" is not an object";
  auto require_number = [&](const char* field) -> std::optional<std::string> {
    if (!record.contains(field) || !record[field].is_number())
      return "\"" + key + "." + field + "\" is not a number";
    return std::nullopt;
  };
  if (record.contains("quotas")) {
    const auto& quotas = record["quotas"];
    if (!quotas.is_array()) return "\"" + key + ".quotas\" is not a list";
    for (std::size_t i = 0; i < quotas.size(); ++i)
      if (!quota_from_json(quotas[i]))
        return "\"" + key + ".quotas[" + std::to_string(i) + "]\" is not a quota";
    // A record that names its quotas needs no positional figures: they follow from the list.
  } else {
    if (auto problem = require_number("rate_limit_pct")) return problem;
    if (meta.always_secondary)
      if (auto problem = require_number("rate_limit_pct_secondary")) return problem;
  }
  for (const char* field : {"resetsAt", "resetsAt_secondary"}) {
    if (record.contains(field) && !record[field].is_string() && !record[field].is_null())
      return "\"" + key + "." + field + "\" is not text";
  }
  return std::nullopt;
}

// Shares are percentages: a figure outside 0..100 is brought to the nearest end
// rather than passed on (a huge one would reach the pages as null).
void clamp_shares(const std::string& key, nlohmann::json& record, std::vector<std::string>* notes) {
  for (const char* field : {"rate_limit_pct", "rate_limit_pct_secondary"}) {
    if (!record.contains(field) || !record[field].is_number()) continue;
    const double value = record[field].get<double>();
    const double clamped = std::isnan(value) ? 0 : std::clamp(value, 0.0, 100.0);
    if (clamped == value) continue;
    record[field] = clamped;
    if (notes) notes->push_back("\"" + key + "." + field + "\" outside 0..100, shown as " +
                                nlohmann::json(clamped).dump());
  }
}

// A file's own quota list in the record's form: shares clamped like the
// positional ones, labels the catalog's when the file gives none, one quota per
// id and at most kMaxQuotas.
void tidy_quotas(const ProviderInfo& meta, nlohmann::json& record,
                 std::vector<std::string>* notes) {
  const std::string key(meta.key);
  nlohmann::json tidied = nlohmann::json::array();
  std::vector<Quota> kept;
  for (const auto& entry : record["quotas"]) {
    Quota quota = *quota_from_json(entry);
    const std::string where = "\"" + key + ".quotas." + quota.id + "\"";
    if (find_quota(kept, quota.id)) {
      if (notes) notes->push_back(where + " listed twice, the first kept");
      continue;
    }
    if (kept.size() == kMaxQuotas) {
      if (notes)
        notes->push_back("\"" + key + ".quotas\" longer than " + std::to_string(kMaxQuotas) +
                         ", the rest left out");
      break;
    }
    const double clamped = std::isnan(quota.used_pct) ? 0 : std::clamp(quota.used_pct, 0.0, 100.0);
    if (clamped != quota.used_pct && notes)
      notes->push_back(where + " outside 0..100, shown as " + nlohmann::json(clamped).dump());
    quota.used_pct = clamped;
    if (quota.label.empty()) quota.label = quota_label(meta.provider, quota.id);
    tidied.push_back(quota_json(quota));
    kept.push_back(std::move(quota));
  }
  record["quotas"] = std::move(tidied);
}

}  // namespace

Result<nlohmann::json> parse_snapshot_file(std::string_view text, std::vector<std::string>* notes) {
  if (json_nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth)
    return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  nlohmann::json document = parse_json(text);
  if (document.is_discarded()) return fail("not valid JSON");
  auto keyed = records_by_key(document);
  if (!keyed) return fail(keyed.error());
  const auto& records = keyed.value();

  nlohmann::json snapshot = nlohmann::json::object();
  for (const auto& meta : kProviders) {
    const std::string key(meta.key);
    if (!records.contains(key)) return fail("no \"" + key + "\" record");
    if (auto problem = check_record(meta, records[key])) return fail(*problem);
    nlohmann::json record = default_record(meta.provider);
    // Without a list of its own the record's quotas come from its positional
    // figures (when it is published), not from these defaults.
    record.erase("quotas");
    // The file's own values win; "available" stays absent unless the file sets it.
    record.update(records[key]);
    clamp_shares(key, record, notes);
    if (record.contains("quotas")) {
      tidy_quotas(meta, record, notes);
      write_legacy_fields(meta.provider, record);
    }
    for (const char* field : {"resetsAt", "resetsAt_secondary"})
      if (record.contains(field) && record[field].is_null()) record[field] = "";
    snapshot[key] = std::move(record);
  }
  return snapshot;
}

}  // namespace sorvane
