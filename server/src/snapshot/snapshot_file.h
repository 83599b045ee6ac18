#pragma once
// The content of a snapshot file: either a snapshot object (the three records
// under their keys) or a list of the three records, each named by "provider".
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "native/result.h"

namespace sorvane {

using support::fail;
using support::Result;

// The snapshot, or why the file is unusable. On success it holds all three records, each completed
// with the fields the pages read that the file left out. Shares outside 0..100 are clamped, each
// with a line in `notes` when given.
Result<nlohmann::json> parse_snapshot_file(std::string_view text,
                                           std::vector<std::string>* notes = nullptr);

// The largest snapshot file read; the pages never need a fraction of it.
inline constexpr std::size_t kMaxSnapshotFileBytes = 8 * 1024 * 1024;

}  // namespace sorvane
