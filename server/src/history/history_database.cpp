/*
 * Stores quota readings in SQLite and reads them back as thinned series. Opening checks the file,
 * creates the schema if needed, prepares the statements and loads the known quotas with their
 * latest change into quotas_. record compares readings with that map, writes the changed ones to
 * three tables in one transaction and updates the map after the commit. query reads raw rows for
 * short ranges and slices for long ones; fold deletes old rows and slices. The methods share the
 * prepared statements, so each use ends with a reset before the next bind.
 */
#include "history/history_database.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "history/change_rule.h"
#include "history/history_file.h"
#include "history/window_tally.h"

namespace sorvane::history {
namespace {

// How long a call waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 2000;

// The composite keys with WITHOUT ROWID keep a quota's rows together in time order, so a range
// read, or the search for the latest row before a time, walks neighbouring entries without a
// further index.
constexpr const char* kSchema = R"sql(
CREATE TABLE quotas (
  key INTEGER PRIMARY KEY,
  provider TEXT NOT NULL,
  quota_id TEXT NOT NULL,
  label TEXT NOT NULL,
  window_minutes INTEGER,
  UNIQUE (provider, quota_id));
CREATE TABLE changes (
  quota INTEGER NOT NULL REFERENCES quotas (key),
  at INTEGER NOT NULL,
  used_bp INTEGER NOT NULL,
  resets_at INTEGER,
  PRIMARY KEY (quota, at)) WITHOUT ROWID;
CREATE TABLE slices (
  quota INTEGER NOT NULL REFERENCES quotas (key),
  start INTEGER NOT NULL,
  low_at INTEGER NOT NULL,
  low_bp INTEGER NOT NULL,
  high_at INTEGER NOT NULL,
  high_bp INTEGER NOT NULL,
  PRIMARY KEY (quota, start)) WITHOUT ROWID;
CREATE TABLE windows (
  quota INTEGER NOT NULL REFERENCES quotas (key),
  resets_at INTEGER NOT NULL,
  peak_bp INTEGER NOT NULL,
  reached_at INTEGER,
  first_at INTEGER NOT NULL,
  last_at INTEGER NOT NULL,
  PRIMARY KEY (quota, resets_at)) WITHOUT ROWID;
)sql";

// Used to select and to insert: row_of reads these by position and put_change binds them as ?2 to
// ?4, so all three must agree on the order. kWindowColumns is tied to window_of and put_window in
// the same way.
constexpr const char* kRowColumns = "at, used_bp, resets_at";
constexpr const char* kWindowColumns = "resets_at, peak_bp, reached_at, first_at, last_at";

std::int64_t seconds(Instant at) { return at.time_since_epoch().count(); }
Instant instant(std::int64_t seconds) { return Instant(std::chrono::seconds(seconds)); }

std::optional<std::int64_t> seconds(const std::optional<Instant>& at) {
  return at ? std::optional(seconds(*at)) : std::nullopt;
}
std::optional<Instant> instant(const std::optional<std::int64_t>& seconds) {
  return seconds ? std::optional(instant(*seconds)) : std::nullopt;
}
std::optional<std::int64_t> wide(const std::optional<int>& value) {
  return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

// Rounds rather than truncates: 0.29 * 100 is slightly below 29 in a double, and a plain cast
// would store 28.
std::int64_t basis_points(double pct) { return std::llround(pct * 100); }
double percent(std::int64_t basis_points) { return static_cast<double>(basis_points) / 100; }

// A row's columns in kRowColumns order.
struct Row {
  Instant at;
  double used_pct;
  std::optional<Instant> resets_at;
};
// Reads the current row, so call it after step answers SQLITE_ROW and before the next step or
// reset.
Row row_of(const Statement& row) {
  return Row{instant(row.integer(0)), percent(row.integer(1)), instant(row.optional_integer(2))};
}

// Columns in kWindowColumns order.
WindowSummary window_of(const Statement& row) {
  return WindowSummary{instant(row.integer(0)), percent(row.integer(1)),
                       instant(row.optional_integer(2)), instant(row.integer(3)),
                       instant(row.integer(4))};
}

// Extended codes keep the primary code in their low byte: 267, a form of SQLITE_CORRUPT, masks to
// 11.
bool is_damage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The one text a single-row PRAGMA answers.
Result<std::string> pragma_text(sqlite3* db, const char* sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  if (statement.value().step() != SQLITE_ROW) return fail(sqlite_error(db));
  return statement.value().text(0);
}

}  // namespace

HistoryDatabase::HistoryDatabase(std::filesystem::path file, Connection db)
    : file_(std::move(file)), db_(std::move(db)) {}

HistoryDatabase::~HistoryDatabase() = default;

// Tries the file, and only when connect reports damage moves it aside and tries once more on the
// empty place. Other failures leave the file where it is, since a locked or unreadable history may
// still be whole. A second failure is returned as it stands, so there is no loop of renames.
Result<HistoryDatabase::Opened> HistoryDatabase::open(const std::filesystem::path& file,
                                                      Instant now) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return fail("cannot create " + file.parent_path().string() + ": " + error.message());
  bool damaged = false;
  auto first = connect(file, damaged);
  if (first) return Opened{std::move(first.value()), std::nullopt};
  if (!damaged) return fail(first.error());
  auto aside = set_aside(file, now);
  if (!aside) return fail(first.error() + "; " + aside.error());
  auto fresh = connect(file, damaged);
  if (!fresh) return fail(fresh.error());
  return Opened{std::move(fresh.value()), aside.value()};
}

Result<std::unique_ptr<HistoryDatabase>> HistoryDatabase::connect(const std::filesystem::path& file,
                                                                  bool& damaged) {
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a handle even when
  // opening fails, and that handle must be closed too.
  Connection db(raw);
  if (opened != SQLITE_OK) return fail(file.string() + ": " + sqlite_error(db.get()));
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  auto why = [&](const std::string& text) {
    damaged = is_damage(sqlite3_extended_errcode(db.get()));
    return fail(file.string() + ": " + text);
  };

  // Cheap next to integrity_check: it skips the indexes' agreement with their tables.
  auto check = pragma_text(db.get(), "PRAGMA quick_check(1)");
  if (!check) return why(check.error());
  // Problems found by quick_check arrive as an ordinary row of text, not as an error code, so the
  // flag is set by hand.
  if (check.value() != "ok") {
    damaged = true;
    return fail(file.string() + ": damaged (" + check.value() + ")");
  }
  auto journal = pragma_text(db.get(), "PRAGMA journal_mode=WAL");
  if (!journal) return why(journal.error());
  if (journal.value() != "wal") return why("cannot use a write-ahead log");
  // In WAL mode a crash may lose the last commits but never damages the file.
  if (auto done = execute(db.get(), "PRAGMA synchronous=NORMAL"); !done) return why(done.error());

  auto version = pragma_text(db.get(), "PRAGMA user_version");
  if (!version) return why(version.error());
  const int found = std::atoi(version.value().c_str());
  // Leaves the damaged flag unset, so open reports the newer file and does not rename it.
  if (found > kSchemaVersion)
    return fail(file.string() + ": written by a newer version (schema " + version.value() + ")");
  // SQLite gives a new file user_version 0. The tables and the version number commit together, so
  // a crash in between leaves 0 and no tables, and the next start creates them again.
  if (found == 0) {
    if (auto begun = execute(db.get(), "BEGIN IMMEDIATE"); !begun) return why(begun.error());
    auto created = execute(db.get(), kSchema);
    if (created)
      created =
          execute(db.get(), ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (created) created = execute(db.get(), "COMMIT");
    if (!created) {
      const std::string text = created.error();
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return why(text);
    }
  }

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<HistoryDatabase> database(new HistoryDatabase(file, std::move(db)));
  if (auto ready = database->prepare_statements(); !ready) return why(ready.error());
  if (auto loaded = database->load_quotas(); !loaded) return why(loaded.error());
  return database;
}

// Compiles each statement once and moves it into its member. This must come before load_quotas,
// which already uses last_before_, and after the tables exist, since preparing checks their names.
Result<void> HistoryDatabase::prepare_statements() {
  const std::string row_columns = kRowColumns;
  const std::string window_columns = kWindowColumns;
  struct Sql {
    Statement* statement;
    std::string text;
  };
  // In the slice upsert, the right-hand sides see the row as it was before the update, so low_at
  // is still compared with the old low_bp although low_bp changes too. With a stored low of 4000,
  // a new 3900 replaces figure and time; a new 4000 replaces neither.
  const Sql statements[] = {
      {&add_quota_,
       "INSERT INTO quotas (provider, quota_id, label, window_minutes) VALUES (?1, ?2, ?3, ?4)"},
      {&rename_quota_, "UPDATE quotas SET label = ?2, window_minutes = ?3 WHERE key = ?1"},
      // Two changes within one second: the later one is the figure of that second.
      {&add_change_, "INSERT INTO changes (quota, " + row_columns +
                         ") VALUES (?1, ?2, ?3, ?4) ON CONFLICT (quota, at) DO UPDATE SET "
                         "used_bp = excluded.used_bp, resets_at = excluded.resets_at"},
      {&last_before_, "SELECT " + row_columns +
                          " FROM changes WHERE quota = ?1 AND at < ?2 ORDER BY at DESC LIMIT 1"},
      {&rows_between_, "SELECT " + row_columns +
                           " FROM changes WHERE quota = ?1 AND at >= ?2 AND at <= ?3 ORDER BY at"},
      {&delete_before_, "DELETE FROM changes WHERE quota = ?1 AND at < ?2"},
      // A slice keeps the first of equal lows and of equal highs.
      {&put_slice_,
       "INSERT INTO slices (quota, start, low_at, low_bp, high_at, high_bp) "
       "VALUES (?1, ?2, ?3, ?4, ?3, ?4) ON CONFLICT (quota, start) DO UPDATE SET "
       "low_at = iif(excluded.low_bp < low_bp, excluded.low_at, low_at), "
       "low_bp = min(low_bp, excluded.low_bp), "
       "high_at = iif(excluded.high_bp > high_bp, excluded.high_at, high_at), "
       "high_bp = max(high_bp, excluded.high_bp)"},
      {&slices_between_,
       "SELECT low_at, low_bp, high_at, high_bp FROM slices "
       "WHERE quota = ?1 AND start >= ?2 AND start <= ?3 ORDER BY start"},
      {&delete_slices_before_, "DELETE FROM slices WHERE quota = ?1 AND start < ?2"},
      {&find_window_,
       "SELECT " + window_columns + " FROM windows WHERE quota = ?1 AND resets_at = ?2"},
      {&put_window_, "INSERT OR REPLACE INTO windows (quota, " + window_columns +
                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
      // Windows that end after the range starts and start before it ends.
      {&windows_touching_,
       "SELECT " + window_columns +
           " FROM windows WHERE quota = ?1 AND resets_at > ?2 AND first_at <= ?3"
           " ORDER BY resets_at"},
  };
  for (const Sql& sql : statements) {
    auto prepared = Statement::prepare(db_.get(), sql.text);
    if (!prepared) return fail(prepared.error());
    *sql.statement = std::move(prepared.value());
  }
  return {};
}

// Fills quotas_ so that the first reading after a restart is compared with the last stored change
// and not taken for a new one.
Result<void> HistoryDatabase::load_quotas() {
  auto all = Statement::prepare(
      db_.get(), "SELECT key, provider, quota_id, label, window_minutes FROM quotas");
  if (!all) return fail(all.error());
  Statement& quotas = all.value();
  int status;
  while ((status = quotas.step()) == SQLITE_ROW) {
    const auto provider = provider_from_name(quotas.text(1));
    // A provider name this program does not know is passed over. Its rows stay in the file, but
    // query and fold, which go by quotas_, do not touch them.
    if (!provider) continue;
    const auto minutes = quotas.optional_integer(4);
    Quota quota{quotas.integer(0), quotas.text(3),
                minutes ? std::optional(static_cast<int>(*minutes)) : std::nullopt, std::nullopt};
    // With the largest possible time as the bound, "latest row before" means the latest row of
    // all.
    last_before_.bind(1, quota.key).bind(2, std::numeric_limits<std::int64_t>::max());
    const int found = last_before_.step();
    if (found == SQLITE_ROW) {
      const Row last = row_of(last_before_);
      // The changes table holds no label or window length, so these come from the quota's own row.
      quota.last = StoredChange{
          last.at, Figure{last.used_pct, last.resets_at, quota.label, quota.window_minutes}};
    }
    last_before_.reset();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return fail(sqlite_error(db_.get()));
    quotas_[QuotaKey{*provider, quotas.text(2)}] = std::move(quota);
  }
  if (status != SQLITE_DONE) return fail(sqlite_error(db_.get()));
  return {};
}

// Reflects the latest call to failure; a later success does not clear it.
bool HistoryDatabase::damaged() const { return is_damage(last_error_); }

// Call this before any further SQLite call, rollback included, since the connection remembers only
// its latest error.
Result<void> HistoryDatabase::failure(const std::string& what) {
  last_error_ = sqlite3_extended_errcode(db_.get());
  return fail(file_.string() + ": " + what + ": " + sqlite_error(db_.get()));
}

// SQLite ends the transaction itself on some errors, such as a full disk. Autocommit is then on
// again, and a ROLLBACK would only fail.
void HistoryDatabase::rollback() {
  if (!sqlite3_get_autocommit(db_.get()))
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// The reset comes before the result is judged, so the statement can be bound again after a failure
// as well.
Result<void> HistoryDatabase::done(Statement& statement) {
  const int status = statement.step();
  statement.reset();
  if (status != SQLITE_DONE && status != SQLITE_ROW) return failure("cannot write");
  return {};
}

// Answers the quota's row key, adding the row or updating its name as needed. It leaves quotas_
// alone: record updates the map after the commit, so a rollback cannot leave it ahead of the file.
Result<std::int64_t> HistoryDatabase::quota_key(const QuotaKey& key, const Figure& named) {
  const auto found = quotas_.find(key);
  if (found == quotas_.end()) {
    add_quota_.bind(1, info(key.provider).key)
        .bind(2, key.id)
        .bind(3, named.label)
        .bind(4, wide(named.window_minutes));
    if (auto added = done(add_quota_); !added) return fail(added.error());
    return sqlite3_last_insert_rowid(db_.get());
  }
  const Quota& quota = found->second;
  if (quota.label != named.label || quota.window_minutes != named.window_minutes) {
    rename_quota_.bind(1, quota.key).bind(2, named.label).bind(3, wide(named.window_minutes));
    if (auto renamed = done(rename_quota_); !renamed) return fail(renamed.error());
  }
  return quota.key;
}

// Runs inside the transaction record opened, which keeps the three tables in step: a failure in
// one undoes the others.
Result<void> HistoryDatabase::put_change(std::int64_t quota, const StoredChange& change) {
  add_change_.bind(1, quota)
      .bind(2, seconds(change.at))
      .bind(3, basis_points(change.figure.used_pct))
      .bind(4, seconds(change.figure.resets_at));
  if (auto added = done(add_change_); !added) return added;
  if (auto sliced = put_slice(quota, change); !sliced) return sliced;
  return put_window(quota, change);
}

// Rounds the time down to its slice: with 900-second slices, 1000 - 1000 % 900 gives start 900.
// The statement takes the one figure as both low and high and merges it with what the slice holds.
Result<void> HistoryDatabase::put_slice(std::int64_t quota, const StoredChange& change) {
  const std::int64_t length = std::chrono::seconds(kSliceLength).count();
  const std::int64_t at = seconds(change.at);
  put_slice_.bind(1, quota)
      .bind(2, at - at % length)
      .bind(3, at)
      .bind(4, basis_points(change.figure.used_pct));
  return done(put_slice_);
}

// Reads the stored summary of the same reset time, merges it with this change and writes the
// result back. The write replaces the whole row, so whatever must survive has to pass through the
// merge. A change without a reset time belongs to no window and leaves the table alone.
Result<void> HistoryDatabase::put_window(std::int64_t quota, const StoredChange& change) {
  if (!change.figure.resets_at) return {};
  WindowTally window;
  window.add(change.at, change.figure.used_pct, change.figure.resets_at);
  find_window_.bind(1, quota).bind(2, seconds(*change.figure.resets_at));
  const int found = find_window_.step();
  if (found == SQLITE_ROW) window.merge(window_of(find_window_));
  find_window_.reset();
  if (found != SQLITE_ROW && found != SQLITE_DONE) return failure("cannot read");
  const WindowSummary kept = window.windows().front();
  put_window_.bind(1, quota)
      .bind(2, seconds(kept.resets_at))
      .bind(3, basis_points(kept.peak_used_pct))
      .bind(4, seconds(kept.reached_at))
      .bind(5, seconds(kept.first_at))
      .bind(6, seconds(kept.last_at));
  return done(put_window_);
}

// Picks out the changes first, so readings that alter nothing open no transaction. The rest are
// stored all together or not at all. Pending points into readings, which outlives it.
Result<std::size_t> HistoryDatabase::record(const std::vector<QuotaSample>& readings) {
  struct Pending {
    const QuotaKey* key;
    StoredChange change;
    std::int64_t quota = 0;
  };
  std::vector<Pending> pending;
  for (const QuotaSample& reading : readings) {
    const auto found = quotas_.find(reading.key);
    const std::optional<StoredChange> last =
        found == quotas_.end() ? std::nullopt : found->second.last;
    if (auto change = change_from(last, reading))
      pending.push_back({&reading.key, std::move(*change)});
  }
  if (pending.empty()) return std::size_t{0};

  // Takes the write lock at once, so a competing writer shows up here and not halfway through the
  // rows.
  if (execute(db_.get(), "BEGIN IMMEDIATE").ok()) {
    bool written = true;
    for (Pending& row : pending) {
      auto quota = quota_key(*row.key, row.change.figure);
      // The key is kept in the pending row because quotas_ needs it after the commit.
      written = quota.ok() && put_change(row.quota = quota.value(), row.change).ok();
      if (!written) break;
    }
    if (written && execute(db_.get(), "COMMIT").ok()) {
      // Only what reached the file counts as stored: anything else is tried again
      // with the next reading.
      for (Pending& row : pending) {
        const Figure& figure = row.change.figure;
        quotas_[*row.key] = Quota{row.quota, figure.label, figure.window_minutes, row.change};
      }
      return pending.size();
    }
  }
  // Taken before the rollback, which would overwrite the error code.
  auto failed = failure("cannot store a change");
  rollback();
  return fail(failed.error());
}

// Each window's summary is already kept up to date with its rows, so folding
// leaves the summaries and lets the rows and slices go.
Result<void> HistoryDatabase::fold_quota(std::int64_t quota, Instant cutoff, std::size_t& folded) {
  delete_before_.bind(1, quota).bind(2, seconds(cutoff));
  if (auto deleted = done(delete_before_); !deleted) return deleted;
  // sqlite3_changes counts only the latest delete, so it is read before the slices go; the answer
  // counts rows of changes alone.
  folded += static_cast<std::size_t>(sqlite3_changes(db_.get()));
  delete_slices_before_.bind(1, quota).bind(2, seconds(cutoff));
  return done(delete_slices_before_);
}

// One transaction covers all loaded quotas, so an error brings back what was already deleted. The
// map is not touched: a quota whose rows have all gone keeps its last change in memory for record
// to compare with.
Result<std::size_t> HistoryDatabase::fold(Instant cutoff) {
  std::size_t folded = 0;
  if (auto begun = execute(db_.get(), "BEGIN IMMEDIATE"); !begun)
    return fail(failure("cannot fold").error());
  for (const auto& [key, quota] : quotas_) {
    if (auto done = fold_quota(quota.key, cutoff, folded); !done) {
      rollback();
      return fail(done.error());
    }
  }
  // A failed commit, for instance on a busy file, can leave the transaction open.
  if (auto committed = execute(db_.get(), "COMMIT"); !committed) {
    auto failed = failure("cannot fold");
    rollback();
    return fail(failed.error());
  }
  return folded;
}

// Feeds the thinner in time order. Up to kRawRange it reads every change; beyond that, two points
// at most per slice. Seven days is 672 slices, so at most 1344 points plus the closing one,
// however many changes there were.
Result<void> HistoryDatabase::add_points(std::int64_t quota, Instant from, Instant to,
                                         PointThinner& points) {
  int status;
  if (to - from <= kRawRange) {
    rows_between_.bind(1, quota).bind(2, seconds(from)).bind(3, seconds(to));
    while ((status = rows_between_.step()) == SQLITE_ROW) {
      const Row row = row_of(rows_between_);
      points.add({row.at, row.used_pct});
    }
    rows_between_.reset();
    return status == SQLITE_DONE ? Result<void>() : failure("cannot read");
  }
  std::optional<Instant> last;
  // Keeps times inside the range and strictly rising. A slice with a single change has the same
  // low and high, and this lets it through once.
  auto add = [&](Instant at, double used_pct) {
    if (at < from || at > to || (last && at <= *last)) return;
    points.add({at, used_pct});
    last = at;
  };
  // Starts one slice early, because a slice may begin before the range and have its extremes
  // inside it. For a range from 10:07, the slice of 10:00 is read, and add drops what lies before
  // 10:07.
  slices_between_.bind(1, quota).bind(2, seconds(from - kSliceLength)).bind(3, seconds(to));
  while ((status = slices_between_.step()) == SQLITE_ROW) {
    const Instant low_at = instant(slices_between_.integer(0));
    const Instant high_at = instant(slices_between_.integer(2));
    const double low = percent(slices_between_.integer(1));
    const double high = percent(slices_between_.integer(3));
    // The earlier extreme goes first; in the other order add would drop it as out of sequence.
    if (low_at <= high_at) {
      add(low_at, low);
      add(high_at, high);
    } else {
      add(high_at, high);
      add(low_at, low);
    }
  }
  slices_between_.reset();
  if (status != SQLITE_DONE) return failure("cannot read");
  // The figure that holds at the end, exactly.
  last_before_.bind(1, quota).bind(2, seconds(to) + 1);
  status = last_before_.step();
  if (status == SQLITE_ROW) {
    const Row row = row_of(last_before_);
    add(row.at, row.used_pct);
  }
  last_before_.reset();
  return status == SQLITE_ROW || status == SQLITE_DONE ? Result<void>() : failure("cannot read");
}

Result<QuotaSeries> HistoryDatabase::series(const QuotaKey& key, const Quota& quota, Instant from,
                                            Instant to) {
  PointThinner points(from, to, kMaxPointsPerQuota);
  // The last change before the range is restamped to its start: 30 % stored at 09:50 becomes a
  // point at 10:00 for a range from 10:00. A change exactly at the start is left to add_points.
  // This point goes in first to keep the time order.
  last_before_.bind(1, quota.key).bind(2, seconds(from));
  const int status = last_before_.step();
  if (status == SQLITE_ROW) {
    const Row in_force = row_of(last_before_);
    // A window that ended before the range says nothing about it.
    if (!in_force.resets_at || *in_force.resets_at > from) points.add({from, in_force.used_pct});
  }
  last_before_.reset();
  if (status != SQLITE_ROW && status != SQLITE_DONE) return fail(failure("cannot read").error());
  if (auto added = add_points(quota.key, from, to, points); !added) return fail(added.error());

  std::vector<WindowSummary> windows;
  windows_touching_.bind(1, quota.key).bind(2, seconds(from)).bind(3, seconds(to));
  int found;
  while ((found = windows_touching_.step()) == SQLITE_ROW)
    windows.push_back(window_of(windows_touching_));
  windows_touching_.reset();
  if (found != SQLITE_DONE) return fail(failure("cannot read").error());

  return QuotaSeries{key, quota.label, quota.window_minutes, points.points(), std::move(windows)};
}

Result<std::vector<QuotaSeries>> HistoryDatabase::query(Instant from, Instant to) {
  std::vector<std::pair<const QuotaKey*, const Quota*>> order;
  // Pointers into the map stay valid, since nothing below changes quotas_.
  for (const auto& [key, quota] : quotas_) order.emplace_back(&key, &quota);
  // Providers in the pages' order; a provider's quotas as they were first seen.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first->provider, a.second->key) <
           std::pair(b.first->provider, b.second->key);
  });
  // One read transaction: the quotas agree with each other.
  if (auto begun = execute(db_.get(), "BEGIN"); !begun) return fail(failure("cannot read").error());
  std::vector<QuotaSeries> out;
  for (const auto& [key, quota] : order) {
    auto one = series(*key, *quota, from, to);
    if (!one) {
      rollback();
      return fail(one.error());
    }
    // A quota with neither points nor windows in the range is left out of the answer.
    if (!one.value().points.empty() || !one.value().windows.empty())
      out.push_back(std::move(one.value()));
  }
  // Ends the read transaction; nothing was written, so a rollback loses nothing.
  rollback();
  return out;
}

}  // namespace sorvane::history
