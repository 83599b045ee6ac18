// The history's database on real SQLite files in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/history_database.h"
#include "history/history_file.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace sorvane::history {
namespace {

using sorvane::testing::read_file;
using sorvane::testing::ReadOnlyFolder;
using sorvane::testing::TempDir;
using sorvane::testing::write_file;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// Runs the database class through its life on disk: open, record, fold, query, reopen, and the
// opens that must set a file aside or refuse it. Readings go in through record(), which keeps
// changes; fold() turns rows before a given time into one summary per window; query() joins both
// again. Results are checked through the class and, for the tables themselves, through a second
// read-only connection. Times are fixed and passed in, so file names and counts can be stated
// exactly.
const Instant kT0 = *parse_instant("2026-03-01T00:00:00Z");

// Only five_hour has a label that differs from its id, and the window length is 300 whatever the
// id, so readings of one quota differ just in time, share and reset.
QuotaSample reading(Instant at, double pct, std::optional<Instant> reset,
                    std::string id = "five_hour", Provider provider = Provider::claude) {
  return QuotaSample{
      {provider, id}, Figure{pct, reset, id == "five_hour" ? "5-hour" : id, 300}, at};
}

// Returns null after noting the failure, so callers need ASSERT_TRUE before they use the result. A
// file set aside during the open is a failure too; the tests that expect one call
// HistoryDatabase::open themselves.
std::unique_ptr<HistoryDatabase> open_ok(const std::filesystem::path& file) {
  auto opened = HistoryDatabase::open(file, kT0);
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return nullptr;
  }
  EXPECT_FALSE(opened.value().set_aside_as);
  return std::move(opened.value().database);
}

// What the file holds, read by a connection of its own.
long long count(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  // Stays -1 when the statement cannot be prepared or gives no row, which no expected count
  // matches.
  long long value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

TEST(HistoryStore, ARowPerChangeAndNoneForAnUnchangedFigure) {
  TempDir dir;
  // The state folder does not exist yet; opening has to make it.
  const auto file = dir / "state" / "history.sqlite3";
  const Instant reset = kT0 + hours(5);
  struct Step {
    std::vector<QuotaSample> readings;
    std::size_t rows_added;
  };
  // The steps add 2, 0, 0, 1, 1, 1 and 0 rows, which make the five counted below. The quotas are
  // three, since provider and id together name one: claude's five_hour and seven_day, and codex's
  // five_hour.
  const Step steps[] = {
      {{reading(kT0, 10, reset), reading(kT0, 5, kT0 + days(7), "seven_day")}, 2},
      {{reading(kT0 + minutes(1), 10, reset),
        reading(kT0 + minutes(1), 5, kT0 + days(7), "seven_day")},
       0},
      {{reading(kT0 + minutes(2), 10, reset + std::chrono::seconds(1))}, 0},  // reset jitter
      {{reading(kT0 + minutes(3), 12.5, reset),
        reading(kT0 + minutes(3), 5, kT0 + days(7), "seven_day")},
       1},
      {{reading(kT0 + minutes(4), 12.5, reset, "five_hour", Provider::codex)},
       1},  // same id, other provider
      {{reading(kT0 + minutes(5), 0, std::nullopt)}, 1},
      {{}, 0},
  };
  {
    // The enclosing block closes this connection before the file is counted and opened again.
    auto db = open_ok(file);
    ASSERT_TRUE(db);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      auto added = db->record(steps[i].readings);
      ASSERT_TRUE(added) << added.error();
      EXPECT_EQ(added.value(), steps[i].rows_added) << "step " << i;
    }
  }
  EXPECT_EQ(count(file, "SELECT count(*) FROM changes"), 5);
  EXPECT_EQ(count(file, "SELECT count(*) FROM quotas"), 3);
  EXPECT_EQ(count(file, "PRAGMA user_version"), kSchemaVersion);

  // The last figures come back with the file: an unchanged one still adds nothing.
  auto reopened = open_ok(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->record({reading(kT0 + hours(1), 0, std::nullopt)}).value(), 0u);
  EXPECT_EQ(reopened->record({reading(kT0 + hours(1), 1, std::nullopt)}).value(), 1u);
  // A new name is a change too, and the quota goes by its latest name.
  QuotaSample renamed = reading(kT0 + hours(2), 1, std::nullopt);
  renamed.figure.label = "Five hours";
  EXPECT_EQ(reopened->record({renamed}).value(), 1u);
  auto answer = reopened->query(kT0, kT0 + hours(3));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value().front().label, "Five hours");
}

TEST(HistoryStore, OldRowsFoldIntoTheirWindowsAndTheWindowThatReachedItsLimitSaysWhen) {
  TempDir dir;
  const auto file = dir / "history.sqlite3";
  auto db = open_ok(file);
  ASSERT_TRUE(db);
  // Three five-hour windows; the second reaches its limit at 07:00.
  const Instant w1 = kT0 + hours(5), w2 = kT0 + hours(10), w3 = kT0 + hours(15);
  // Times are hours after kT0, each with a share and a reset. The second window touches 100 at
  // 07:00 and again at 09:00, so a fold between the two shows whether the first time is kept.
  const std::vector<std::pair<Instant, std::pair<double, std::optional<Instant>>>> rows = {
      {kT0 + hours(1), {20, w1}},  {kT0 + hours(4), {60, w1}},  {kT0 + hours(5), {0, std::nullopt}},
      {kT0 + hours(6), {70, w2}},  {kT0 + hours(7), {100, w2}}, {kT0 + hours(8), {98, w2}},
      {kT0 + hours(9), {100, w2}}, {kT0 + hours(11), {5, w3}},  {kT0 + hours(12), {30, w3}},
  };
  for (const auto& [at, value] : rows)
    ASSERT_TRUE(db->record({reading(at, value.first, value.second)}));

  // Everything before 08:00 goes: w1 whole, the row without a reset, w2's first three rows.
  auto folded = db->fold(kT0 + hours(8));
  ASSERT_TRUE(folded) << folded.error();
  // The rows at 01:00, 04:00, 05:00, 06:00 and 07:00 go. The cut excludes its own time, so the row
  // at exactly 08:00 stays, with those at 09:00, 11:00 and 12:00.
  EXPECT_EQ(folded.value(), 5u);
  EXPECT_EQ(count(file, "SELECT count(*) FROM changes"), 4);
  EXPECT_EQ(count(file, "SELECT count(*) FROM windows"), 3) << "every window keeps its summary";
  // Shares are stored as hundredths of a percent, so 10000 is 100 % and picks out the second
  // window alone.
  EXPECT_EQ(count(file, "SELECT reached_at FROM windows WHERE peak_bp = 10000"),
            (kT0 + hours(7)).time_since_epoch().count());

  // Folding again leaves the summaries as they were.
  ASSERT_TRUE(db->fold(kT0 + hours(10)));
  // The rows at 08:00 and 09:00 have gone as well. The one at 09:00 is at 100 too, and must not
  // move the time reached from 07:00.
  EXPECT_EQ(count(file, "SELECT count(*) FROM changes"), 2);
  EXPECT_EQ(count(file, "SELECT count(*) FROM windows"), 3);
  EXPECT_EQ(count(file, "SELECT reached_at FROM windows WHERE peak_bp = 10000"),
            (kT0 + hours(7)).time_since_epoch().count());
  // This time comes from a row that the earlier fold removed, so it can survive only in the
  // summary.
  EXPECT_EQ(count(file, "SELECT first_at FROM windows WHERE peak_bp = 10000"),
            (kT0 + hours(6)).time_since_epoch().count());

  // The answer joins kept summaries and stored rows.
  auto answer = db->query(kT0, kT0 + days(1));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value().size(), 1u);
  const QuotaSeries& series = answer.value()[0];
  EXPECT_EQ(series.label, "5-hour");
  EXPECT_EQ(series.window_minutes, 300);
  EXPECT_EQ(series.points, (std::vector<Point>{{kT0 + hours(11), 5}, {kT0 + hours(12), 30}}));
  ASSERT_EQ(series.windows.size(), 3u);
  EXPECT_EQ(series.windows[0].resets_at, w1);
  EXPECT_EQ(series.windows[0].peak_used_pct, 60);
  EXPECT_EQ(series.windows[0].reached_at, std::nullopt);
  EXPECT_EQ(series.windows[1].peak_used_pct, 100);
  EXPECT_EQ(series.windows[1].reached_at, kT0 + hours(7));
  EXPECT_EQ(series.windows[2].peak_used_pct, 30);
}

TEST(HistoryStore, TheAnswerStartsWithTheFigureInForceAndStaysWithinItsBounds) {
  TempDir dir;
  auto db = open_ok(dir / "history.sqlite3");
  ASSERT_TRUE(db);
  const Instant from = kT0 + days(10);
  // A weekly window running across `from`, a five-hour one that ended before it,
  // and three thousand changes after it.
  ASSERT_TRUE(db->record({reading(from - days(2), 40, from + days(2), "seven_day"),
                          reading(from - days(2), 90, from - days(1))}));
  // At i = 0 the figure is 40 with the same reset as two days earlier, so no row is added. The
  // point expected at the start of the range must therefore come from that older row, moved up to
  // the range's first instant. Each later step moves the share and adds a row.
  for (int i = 0; i < 3000; ++i) {
    const double pct = i == 1234 ? 100 : 40 + (i % 50) / 10.0;
    ASSERT_TRUE(db->record({reading(from + minutes(i), pct, from + days(2), "seven_day")}));
  }
  auto answer = db->query(from, from + days(3));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer.value().size(), 1u) << "the five-hour window ended before the range";
  const QuotaSeries& weekly = answer.value()[0];
  EXPECT_EQ(weekly.key.id, "seven_day");
  EXPECT_LE(weekly.points.size(), kMaxPointsPerQuota);
  EXPECT_EQ(weekly.points.front(), (Point{from, 40})) << "the figure in force at the start";
  EXPECT_NE(std::find(weekly.points.begin(), weekly.points.end(), Point{from + minutes(1234), 100}),
            weekly.points.end())
      << "the peak survives thinning";
  ASSERT_EQ(weekly.windows.size(), 1u);
  EXPECT_EQ(weekly.windows[0].reached_at, from + minutes(1234));

  // A month is drawn from quarter-hour slices: the same bounds, the peak, and
  // the figure that holds at the end.
  auto month = db->query(from - days(10), from + days(20));
  ASSERT_TRUE(month);
  // Both quotas appear now, since this range begins ten days earlier and takes in the five-hour
  // window that ended a day before from.
  ASSERT_EQ(month.value().size(), 2u);
  const QuotaSeries& month_weekly = month.value()[0];
  EXPECT_EQ(month_weekly.key.id, "seven_day");
  EXPECT_LE(month_weekly.points.size(), kMaxPointsPerQuota);
  EXPECT_NE(std::find(month_weekly.points.begin(), month_weekly.points.end(),
                      Point{from + minutes(1234), 100}),
            month_weekly.points.end());
  // 2999 % 50 is 49, so the last figure is 44.9. It keeps the minute it was recorded, not the edge
  // of a slice.
  EXPECT_EQ(month_weekly.points.back(), (Point{from + minutes(2999), 40 + (2999 % 50) / 10.0}));

  auto empty = db->query(from + days(30), from + days(31));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().empty()) << "a window that ended says nothing of later days";
}

TEST(HistoryStore, AFileThatIsNotASoundDatabaseIsSetAsideNeverDeleted) {
  const std::string garbage(8192, 'x');
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"not a database", [&](const auto& file) { write_file(file, garbage); }},
      {"a damaged page",
       [&](const auto& file) {
         {
           auto db = open_ok(file);
           for (int i = 0; i < 500; ++i)
             (void)db->record({reading(kT0 + minutes(i), i % 100, kT0 + days(1))});
         }
         std::string bytes = read_file(file);
         // Every seventh byte from 4096 on is overwritten. The first 4096 bytes, with SQLite's
         // header, stay as they were, so the file still looks like a database at first and the
         // damage lies deeper.
         for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x5a';
         write_file(file, bytes);
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    c.spoil(file);
    // Taken before the open, because afterwards this path holds a fresh database; the bytes are
    // compared with the file set aside.
    const std::string spoiled = read_file(file);
    auto opened = HistoryDatabase::open(file, kT0);
    ASSERT_TRUE(opened) << c.what << ": " << opened.error();
    ASSERT_TRUE(opened.value().set_aside_as) << c.what;
    const auto aside = *opened.value().set_aside_as;
    EXPECT_EQ(aside, broken_name(file, kT0)) << c.what;
    EXPECT_EQ(aside.filename().string(), "history.sqlite3.broken-20260301T000000Z");
    EXPECT_EQ(read_file(aside), spoiled) << c.what;
    // The history goes on in an empty database under the old name, so even the first reading is a
    // change.
    auto& fresh = *opened.value().database;
    EXPECT_EQ(fresh.record({reading(kT0, 10, std::nullopt)}).value(), 1u) << c.what;
    EXPECT_EQ(count(file, "SELECT count(*) FROM changes"), 1) << c.what;
  }
}

TEST(HistoryStore, SetAsideTakesTheLogAlongAndNeverOverwrites) {
  TempDir dir;
  const auto file = dir / "history.sqlite3";
  const Instant at = *parse_instant("2026-12-17T16:25:39Z");
  // Both rounds use the same instant, so the second finds its name taken and gets -2 at the end.
  // That suffix comes before -wal and -shm: SQLite finds a log by the database's name, so the
  // three must be renamed alike.
  for (const char* round : {"first", "second"}) {
    write_file(file, round);
    write_file(file.string() + "-wal", std::string(round) + " log");
    write_file(file.string() + "-shm", "index");
    ASSERT_TRUE(set_aside(file, at)) << round;
  }
  const auto first = dir / "history.sqlite3.broken-20261217T162539Z";
  const auto second = dir / "history.sqlite3.broken-20261217T162539Z-2";
  EXPECT_EQ(read_file(first), "first");
  EXPECT_EQ(read_file(first.string() + "-wal"), "first log");
  EXPECT_EQ(read_file(second), "second");
  EXPECT_EQ(read_file(second.string() + "-wal"), "second log");
  EXPECT_TRUE(std::filesystem::exists(second.string() + "-shm"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"))
      << "it would be replayed into a fresh one";
}

TEST(HistoryStore, WhatCannotBeWrittenIsAnErrorNotAnEnd) {
  TempDir dir;
  {
    ReadOnlyFolder folder(dir / "locked");
    // Permissions do not bind every account, root for one, and then the case proves nothing. The
    // skip leaves the whole test, the newer-version part included.
    if (!folder.effective()) GTEST_SKIP() << "no way to make a folder read-only here";
    auto opened = HistoryDatabase::open(folder.path() / "history.sqlite3", kT0);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("history.sqlite3"), std::string::npos) << opened.error();
  }
  // A history written by a newer version is left alone, not taken for damage.
  const auto newer = dir / "newer.sqlite3";
  sqlite3* db = nullptr;
  sqlite3_open(newer.c_str(), &db);
  // user_version holds the schema number, and 9 stands for one above kSchemaVersion. The file is a
  // sound database of an unknown layout, which must end in a refusal and not in a set-aside.
  sqlite3_exec(db, "CREATE TABLE t (x); PRAGMA user_version = 9;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto opened = HistoryDatabase::open(newer, kT0);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("newer"), std::string::npos) << opened.error();
  EXPECT_TRUE(std::filesystem::exists(newer));
}

}  // namespace
}  // namespace sorvane::history
