/*
 * Wraps the SQLite C calls so that failures to prepare or execute come back as a Result with
 * SQLite's message and extended error code. A Statement is prepared once, then bound, stepped,
 * read and reset for each use.
 */
#include "history/sqlite_handle.h"

namespace sorvane::history {

std::string sqlite_error(sqlite3* db) {
  // SQLite leaves the handle null when it cannot allocate a connection, so there is nothing to ask
  // for a message.
  if (!db) return "out of memory";
  return std::string(sqlite3_errmsg(db)) + " (" + std::to_string(sqlite3_extended_errcode(db)) +
         ")";
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // The length is passed because a string_view need not end in a zero byte. The persistent flag
  // tells SQLite that the statement will be kept and reused.
  const int status = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  if (status != SQLITE_OK) {
    sqlite3_finalize(raw);
    return fail(sqlite_error(db));
  }
  Statement statement;
  statement.handle_.reset(raw);
  return statement;
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(handle_.get(), index, value);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(handle_.get(), index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before step().
  sqlite3_bind_text(handle_.get(), index, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
  sqlite3_bind_null(handle_.get(), index);
  return *this;
}

std::string Statement::text(int column) const {
  // NULL yields an empty string here; is_null() tells the two apart. The text is fetched before
  // its byte count, since fetching may convert the value.
  const auto* bytes = sqlite3_column_text(handle_.get(), column);
  return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<std::size_t>(sqlite3_column_bytes(handle_.get(), column)))
               : std::string();
}

Result<void> execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string text = message ? message : sqlite_error(db);
  // The message was allocated by SQLite and must go back to it, after the copy above is made.
  sqlite3_free(message);
  return fail(text + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")");
}

}  // namespace sorvane::history
