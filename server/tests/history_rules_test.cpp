// The usage history's rules as plain functions: what is a change, what a
// snapshot gives, how windows sum up, how points thin, what is a question.
#include <gtest/gtest.h>

#include "core/config.h"
#include "history/change_rule.h"
#include "history/history_request.h"
#include "history/history_service.h"
#include "history/point_thinner.h"
#include "history/snapshot_readings.h"
#include "history/window_tally.h"

namespace sorvane::history {
namespace {

using nlohmann::json;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Feeds tables of fixed inputs to the history's pure functions and compares whole results,
// printing the failing case's name or text. A provider's record becomes samples, a sample is
// weighed against the last stored change, and rows are summed into windows or thinned into points;
// the tests follow that order, then turn to the query text and the settings. Times hang on one
// fixed start and a reset five hours later, so no result depends on the clock.
const Instant kT0 = *parse_instant("2026-03-01T00:00:00Z");
const Instant kReset = kT0 + hours(5);

// The defaults describe the same quota as the JSON entry in the snapshot test, so a change to one
// here also breaks the whole-figure comparison there.
Figure figure(double pct, std::optional<Instant> reset = kReset, std::string label = "5-hour",
              std::optional<int> window = 300) {
  return Figure{pct, reset, std::move(label), window};
}

// A new share, reset, label or window length makes a row, but resets a second or two apart count
// as the same window. So 31 % with a reset two seconds early gives a row that keeps the old 05:00,
// while a reset five hours on is stored as given.
TEST(ChangeRule, OnlyAChangedFigureAddsARow) {
  const StoredChange last{kT0, figure(30)};
  struct Case {
    const char* what;
    std::optional<StoredChange> last;
    Figure reading;
    std::optional<StoredChange> row;  // at kT0 + 1 min unless said
  };
  const Instant later = kT0 + minutes(1);
  const Case cases[] = {
      {"first reading", std::nullopt, figure(30), StoredChange{later, figure(30)}},
      {"unchanged", last, figure(30), std::nullopt},
      {"share moved", last, figure(30.01), StoredChange{later, figure(30.01)}},
      {"reset a second off", last, figure(30, kReset + seconds(1)), std::nullopt},
      {"reset jitter with a new share keeps the window's reset", last,
       figure(31, kReset - seconds(2)), StoredChange{later, figure(31)}},
      {"new window", last, figure(0, kReset + hours(5)),
       StoredChange{later, figure(0, kReset + hours(5))}},
      {"reset passed, none pending", last, figure(0, std::nullopt),
       StoredChange{later, figure(0, std::nullopt)}},
      {"reset becomes known", StoredChange{kT0, figure(30, std::nullopt)}, figure(30),
       StoredChange{later, figure(30)}},
      {"label renamed", last, figure(30, kReset, "Five hours"),
       StoredChange{later, figure(30, kReset, "Five hours")}},
      {"window length learned", StoredChange{kT0, figure(30, kReset, "5-hour", std::nullopt)},
       figure(30), StoredChange{later, figure(30)}},
  };
  for (const Case& c : cases) {
    const QuotaSample reading{{Provider::claude, "five_hour"}, c.reading, later};
    EXPECT_EQ(change_from(c.last, reading), c.row) << c.what;
  }
  // A reading timed before the last row (an older file) never goes back in time.
  const QuotaSample older{{Provider::claude, "five_hour"}, figure(40), kT0 - minutes(5)};
  // The reading is five minutes older than the stored row, yet its 40 % is kept: the new row takes
  // the last row's time, kT0.
  EXPECT_EQ(change_from(last, older), (StoredChange{kT0, figure(40)}));
}

// Builds a record that would be accepted, then lets extra override it: update() replaces keys that
// already exist, so available can be turned to false.
json record_with(json quotas, json extra = json::object()) {
  json record = {
      {"updated_at", "2026-03-01T00:00:00Z"}, {"available", true}, {"quotas", std::move(quotas)}};
  record.update(extra);
  return record;
}

TEST(SnapshotReadings, RealFiguresOnlyEveryFieldChecked) {
  const json five_hour = {{"id", "five_hour"},
                          {"label", "5-hour"},
                          {"used_pct", 31.456},
                          {"resets_at", "2026-03-01T05:00:00Z"},
                          {"window_minutes", 300}};
  struct Case {
    const char* what;
    json record;
    std::size_t samples;
  };
  // In the mixed list seven entries fall out, for a missing, empty, numeric or 65-character id, a
  // share given as text, or not being an object. The good one after them still counts, so a bad
  // entry must not end the reading.
  const Case cases[] = {
      {"a quota", record_with({five_hour}), 1},
      {"demo figures", record_with({five_hour}, {{"demo", true}}), 0},
      {"no figures", record_with({five_hour}, {{"available", false}}), 0},
      {"no list (an older peer)", {{"rate_limit_pct", 10}}, 0},
      {"an empty list", record_with(json::array()), 0},
      {"not a list", record_with(json::object()), 0},
      {"entries without an id or a number",
       record_with({json(nullptr),
                    5,
                    {{"used_pct", 10}},
                    {{"id", ""}, {"used_pct", 1}},
                    {{"id", 7}, {"used_pct", 1}},
                    {{"id", "x"}, {"used_pct", "10"}},
                    {{"id", std::string(65, 'x')}, {"used_pct", 1}},
                    five_hour}),
       1},
      {"an id twice keeps the first", record_with({five_hour, five_hour}), 1},
      {"one id many times",
       record_with(json(std::vector<json>(100, {{"id", "a"}, {"used_pct", 1}}))), 1},
  };
  for (const Case& c : cases) {
    const json snapshot = {{"claude", c.record}};
    EXPECT_EQ(quota_samples(snapshot, kT0 + hours(1)).size(), c.samples) << c.what;
  }
  json many = json::array();
  for (int i = 0; i < 40; ++i) many.push_back({{"id", "q" + std::to_string(i)}, {"used_pct", i}});
  EXPECT_EQ(quota_samples({{"codex", record_with(many)}}, kT0).size(), kMaxQuotasPerRecord);

  const auto samples = quota_samples({{"claude", record_with({five_hour})}}, kT0 + hours(1));
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].key, (QuotaKey{Provider::claude, "five_hour"}));
  // 31.456 is rounded to two decimals, so a move to 31.457 would give the same figure and no row.
  EXPECT_EQ(samples[0].figure, figure(31.46));
  EXPECT_EQ(samples[0].at, kT0) << "timed by the record's updated_at";
}

// Parts out of range or unreadable are mended without losing the quota: 180 becomes 100 and -3
// becomes 0, a reset that is no time and a window of -5 are left unset, 10080.2 becomes 10080, and
// a missing or numeric label gives way to the id.
TEST(SnapshotReadings, FiguresAreTidiedAndTimedNoLaterThanReceived) {
  const json quotas = {
      {{"id", "over"}, {"used_pct", 180}, {"resets_at", "not a time"}, {"window_minutes", -5}},
      {{"id", "under"}, {"used_pct", -3}, {"label", 12}, {"window_minutes", 10080.2}},
  };
  json record = record_with(quotas);
  record["updated_at"] = "2099-01-01T00:00:00Z";
  const auto samples = quota_samples({{"antigravity", record}}, kT0);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].figure, (Figure{100, std::nullopt, "over", std::nullopt}));
  EXPECT_EQ(samples[1].figure, (Figure{0, std::nullopt, "under", 10080}));
  EXPECT_EQ(samples[0].at, kT0) << "a record from the future is taken as received";
  record.erase("updated_at");
  EXPECT_EQ(quota_samples({{"antigravity", record}}, kT0)[0].at, kT0);
}

TEST(WindowTally, PeakAndTheFirstTimeTheLimitWasReached) {
  WindowTally tally;
  const Instant next_reset = kReset + hours(5);
  struct Row {
    Instant at;
    double pct;
    std::optional<Instant> reset;
  };
  const Row rows[] = {
      {kT0, 40, kReset},
      {kT0 + hours(1), 100, kReset},
      {kT0 + hours(2), 99.5, kReset},
      {kT0 + hours(3), 100, kReset},
      {kT0 + hours(4), 0, std::nullopt},  // belongs to no window
      {kT0 + hours(6), 20, next_reset},
  };
  for (const auto& row : rows) tally.add(row.at, row.pct, row.reset);
  const std::vector<WindowSummary> expected{
      {kReset, 100, kT0 + hours(1), kT0, kT0 + hours(3)},
      {next_reset, 20, std::nullopt, kT0 + hours(6), kT0 + hours(6)},
  };
  EXPECT_EQ(tally.windows(), expected);

  // A summary kept from folded rows merges with rows still stored.
  tally.merge({kReset, 100, kT0 - hours(1), kT0 - hours(2), kT0 - hours(1)});
  // Merging keeps the higher peak and the outermost times: 60 replaces 20, the first time stays
  // 06:00 and the last becomes 08:00.
  tally.merge({next_reset, 60, std::nullopt, kT0 + hours(7), kT0 + hours(8)});
  EXPECT_EQ(tally.windows(), (std::vector<WindowSummary>{
                                 {kReset, 100, kT0 - hours(1), kT0 - hours(2), kT0 + hours(3)},
                                 {next_reset, 60, std::nullopt, kT0 + hours(6), kT0 + hours(8)},
                             }));
}

TEST(PointThinner, EverythingWhileItFitsThenPeaksAndResetsWithinTheBound) {
  const Instant to = kT0 + hours(24 * 30);
  PointThinner few(kT0, to, 1000);
  for (int i = 0; i < 1000; ++i) few.add({kT0 + minutes(i), static_cast<double>(i % 100)});
  EXPECT_EQ(few.points().size(), 1000u);

  // A month of one change a minute: a sawtooth with one sharp spike and one
  // brief drop to zero.
  PointThinner many(kT0, to, 1000);
  const int count = 30 * 24 * 60;
  for (int i = 0; i < count; ++i) {
    // Each tooth climbs from 20 to 49.9 in 300 minutes, so the 100 and the 0 set below stand out
    // as the only extremes.
    double pct = 20 + (i % 300) / 10.0;
    if (i == 12345) pct = 100;
    if (i == 23456) pct = 0;
    many.add({kT0 + minutes(i), pct});
  }
  const auto points = many.points();
  EXPECT_LE(points.size(), 1000u);
  // Of 43,200 points at most 1,000 may remain; this lower bound rules out a thinner that meets the
  // limit by keeping only a handful.
  EXPECT_GT(points.size(), 900u);
  EXPECT_EQ(points.front(), (Point{kT0, 20}));
  EXPECT_EQ(points.back().at, kT0 + minutes(count - 1));
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](const Point& a, const Point& b) { return a.at < b.at; }));
  auto kept = [&](Point p) { return std::find(points.begin(), points.end(), p) != points.end(); };
  EXPECT_TRUE(kept({kT0 + minutes(12345), 100})) << "the peak";
  EXPECT_TRUE(kept({kT0 + minutes(23456), 0})) << "the drop";
}

TEST(HistoryRequest, OneWholeNumberOfDaysFromOneTo400) {
  struct Case {
    const char* query;
    std::optional<int> days;
  };
  // The value must be digits for a number from 1 to 400, so signs, spaces, fractions and exponents
  // are refused while 007 reads as 7. Name and value are percent-decoded, which makes
  // d%61ys=%33%30 mean days=30, and a broken escape refuses the query. Nothing may stand beside
  // the one parameter, not even a repeat with the same number or a trailing &.
  const Case cases[] = {
      {"days=1", 1},
      {"days=30", 30},
      {"days=400", 400},
      {"days=007", 7},
      {"d%61ys=%33%30", 30},
      {"", std::nullopt},
      {"days", std::nullopt},
      {"days=", std::nullopt},
      {"days=0", std::nullopt},
      {"days=401", std::nullopt},
      {"days=-1", std::nullopt},
      {"days=+5", std::nullopt},
      {"days=1.5", std::nullopt},
      {"days=1e2", std::nullopt},
      {"days=30&days=30", std::nullopt},
      {"days=30&days=7", std::nullopt},
      {"days=30&x=1", std::nullopt},
      {"x=1", std::nullopt},
      {"days=30&", std::nullopt},
      {"days=%3", std::nullopt},
      {"days=3%00", std::nullopt},
      {"days=99999999999999999999", std::nullopt},
      {"Days=30", std::nullopt},
      {"days= 30", std::nullopt},
      {"days=30%26days=7", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_history_days(c.query), c.days) << c.query;
}

}  // namespace
}  // namespace sorvane::history

namespace sorvane::history {
namespace {

TEST(HistoryConfig, InTheStateFolderUnlessMovedOrTurnedOff) {
  UserEnvironment environment;
  environment.state_home = "/home/u/.local/state";
  struct Case {
    const char* keys;
    std::optional<std::filesystem::path> file;
    int retention_days;
  };
  // No key or true gives the state folder, a text gives that file, and false or null gives no
  // settings at all. A relative path is taken from the folder passed to parse_config: usage/h.db
  // lands in /etc/sorvane.
  const Case cases[] = {
      {"", "/home/u/.local/state/sorvane/history.sqlite3", 400},
      {R"("history": true,)", "/home/u/.local/state/sorvane/history.sqlite3", 400},
      {R"("history": "usage/h.db", "history_retention_days": 30,)", "/etc/sorvane/usage/h.db", 30},
      {R"("history": "/var/h.db",)", "/var/h.db", 400},
      {R"("history": false,)", std::nullopt, 400},
      {R"("history": null,)", std::nullopt, 400},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("{") + c.keys + R"("sources": [{"type": "demo"}]})";
    auto config = parse_config(text, "/etc/sorvane");
    ASSERT_TRUE(config) << text << ": " << config.error();
    const auto settings = history_settings(config.value(), environment);
    EXPECT_EQ(settings ? std::optional(settings->file) : std::nullopt, c.file) << text;
    EXPECT_EQ(config.value().history_retention_days, c.retention_days) << text;
  }
  // Wrong values refuse the whole config instead of falling back to a default: an empty path, a
  // number as a path, zero days, a fraction, a number given as text.
  for (const char* keys :
       {R"("history": "")", R"("history": 5)", R"("history_retention_days": 0)",
        R"("history_retention_days": 1.5)", R"("history_retention_days": "30")"}) {
    const std::string text = std::string("{") + keys + R"(, "sources": [{"type": "demo"}]})";
    EXPECT_FALSE(parse_config(text, "/etc/sorvane")) << text;
  }
}

}  // namespace
}  // namespace sorvane::history
