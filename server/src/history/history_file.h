#pragma once
// Where the history lives and how a damaged one is put aside.
#include <filesystem>

#include "core/time_text.h"
#include "native/result.h"

namespace sorvane::history {

// "history.sqlite3" → "history.sqlite3.broken-20261217T162539Z" (UTC).
std::filesystem::path broken_name(const std::filesystem::path& file, Instant at);

// Renames the database and its -wal and -shm companions aside (never deletes
// them); answers the database's new name. Left in place, an old -wal would be
// replayed into the fresh database.
support::Result<std::filesystem::path> set_aside(const std::filesystem::path& file, Instant at);

}  // namespace sorvane::history
