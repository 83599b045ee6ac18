#pragma once
// The content of a snapshot file: either a snapshot object (the three records
// under their keys) or a list of the three records, each named by "provider".
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace sorvane {

struct SnapshotFileError {
  std::string reason;
};

// On success the snapshot holds all three records, each completed with the
// fields the pages read that the file left out.
std::variant<nlohmann::json, SnapshotFileError> parse_snapshot_file(std::string_view text);

}  // namespace sorvane
