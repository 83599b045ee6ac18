#include "snapshot/snapshot_file.h"

#include <algorithm>
#include <cmath>

#include "core/json_text.h"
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
  if (auto problem = require_number("rate_limit_pct")) return problem;
  if (meta.has_secondary_window)
    if (auto problem = require_number("rate_limit_pct_secondary")) return problem;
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
    // The file's own values win; "available" stays absent unless the file sets it.
    record.update(records[key]);
    clamp_shares(key, record, notes);
    for (const char* field : {"resetsAt", "resetsAt_secondary"})
      if (record.contains(field) && record[field].is_null()) record[field] = "";
    snapshot[key] = std::move(record);
  }
  return snapshot;
}

}  // namespace sorvane
