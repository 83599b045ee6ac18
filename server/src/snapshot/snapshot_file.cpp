#include "snapshot/snapshot_file.h"

#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

std::variant<nlohmann::json, SnapshotFileError> records_by_key(const nlohmann::json& document) {
  if (document.is_object()) return document;
  if (!document.is_array()) return SnapshotFileError{"not a JSON object or list"};
  nlohmann::json keyed = nlohmann::json::object();
  for (const auto& record : document) {
    const auto name = record.is_object() ? record.value("provider", std::string()) : std::string();
    const auto provider = provider_from_name(name);
    if (!provider) return SnapshotFileError{"a record without a known \"provider\""};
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

}  // namespace

std::variant<nlohmann::json, SnapshotFileError> parse_snapshot_file(std::string_view text) {
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return SnapshotFileError{"not valid JSON"};
  auto keyed = records_by_key(document);
  if (auto* error = std::get_if<SnapshotFileError>(&keyed)) return *error;
  const auto& records = std::get<nlohmann::json>(keyed);

  nlohmann::json snapshot = nlohmann::json::object();
  for (const auto& meta : kProviders) {
    const std::string key(meta.key);
    if (!records.contains(key)) return SnapshotFileError{"no \"" + key + "\" record"};
    if (auto problem = check_record(meta, records[key])) return SnapshotFileError{*problem};
    nlohmann::json record = default_record(meta.provider);
    // The file's own values win; "available" stays absent unless the file sets it.
    record.update(records[key]);
    for (const char* field : {"resetsAt", "resetsAt_secondary"})
      if (record.contains(field) && record[field].is_null()) record[field] = "";
    snapshot[key] = std::move(record);
  }
  return snapshot;
}

}  // namespace sorvane
