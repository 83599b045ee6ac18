// What the service says about its figures besides the figures: availability,
// age, staleness, pace and the demo mark.
#include <gtest/gtest.h>

#include "snapshot/provider_status.h"
#include "snapshot/quota_history.h"
#include "snapshot/snapshot_model.h"
#include "snapshot/usage_record.h"
#include "sources/source_kinds.h"

namespace sorvane {
namespace {

using nlohmann::json;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// All instants in these tests are offsets from this one, so no result depends on the real clock.
// The dereference relies on the text being a valid instant.
const Instant kNoon = *parse_instant("2025-06-01T12:00:00Z");

// Runs whatever is ready on GLib's default main context and returns once nothing is left. FALSE
// keeps an iteration from blocking, so a test without pending work does not hang.
void run_pending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The limit itself still counts as fresh: 180 s old with a limit of 180 s is not stale, 181 s is.
TEST(Staleness, OlderThanTheSourcesLimit) {
  struct Case {
    seconds age;
    seconds limit;
    bool stale;
  };
  const Case cases[] = {
      {seconds(0), seconds(180), false},   {seconds(180), seconds(180), false},
      {seconds(181), seconds(180), true},  {minutes(12), minutes(10), true},
      {hours(5), seconds(0), false},  // no limit: never stale
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_stale(kNoon - c.age, c.limit, kNoon), c.stale) << c.age.count() << "s old, limit " << c.limit.count();
  // The first whole second at which is_stale turns true, hence one more than the limit. A timer
  // set to the limit itself would ring while the figures are still fresh.
  EXPECT_EQ(stale_from(kNoon, seconds(180)), kNoon + seconds(181));
}

TEST(Staleness, ThreePollsOfTheSourceOrTenMinutesForAFile) {
  const milliseconds push(1000);
  struct Case {
    SourceConfig source;
    std::vector<Provider> providers;
    seconds stale_after;
    bool demo;
  };
  // The demo follows the push interval: 3 x 1000 ms gives 3 s. A poll of 200 ms gives 600 ms,
  // rounded up to 1 s, and 5 minutes give 15. A poll interval of zero does not mean a limit of
  // zero: the limit is then 15 s for Codex, 3 minutes for Claude and 60 s for Antigravity.
  const Case cases[] = {
      {{SourceKind::demo, {}, {}, {}}, {Provider::claude, Provider::codex, Provider::antigravity}, seconds(3), true},
      {{SourceKind::file, "x.json", {}, {}}, {Provider::claude, Provider::codex, Provider::antigravity}, minutes(10), false},
      {{SourceKind::codex, {}, {}, milliseconds(0)}, {Provider::codex}, seconds(15), false},
      {{SourceKind::codex, {}, {}, milliseconds(200)}, {Provider::codex}, seconds(1), false},  // rounded up
      {{SourceKind::claude, {}, "http://x", milliseconds(0)}, {Provider::claude}, minutes(3), false},
      {{SourceKind::claude, {}, "http://x", minutes(5)}, {Provider::claude}, minutes(15), false},
      {{SourceKind::antigravity, {}, {}, milliseconds(0)}, {Provider::antigravity}, seconds(60), false},
  };
  for (const auto& c : cases) {
    const auto expectations = source_expectations(c.source, push);
    // Fatal, because the loop below indexes both lists by the same number. The order of the
    // providers is part of what is checked.
    ASSERT_EQ(expectations.size(), c.providers.size()) << source_kind_name(c.source.kind);
    for (std::size_t i = 0; i < expectations.size(); ++i) {
      EXPECT_EQ(expectations[i].provider, c.providers[i]);
      EXPECT_EQ(expectations[i].expectation.stale_after, c.stale_after) << source_kind_name(c.source.kind);
      EXPECT_EQ(expectations[i].expectation.demo, c.demo);
    }
  }
}

struct Reading {
  minutes at;  // after noon
  double used;
};

// Feeds a fresh history with readings that all share one reset instant, then asks for the pace at
// `until`, which may lie later than the last reading. The default reset is 17:00, 300 minutes
// after noon.
std::optional<Pace> pace_of(const std::vector<Reading>& readings, minutes until,
                            std::optional<Instant> resets = kNoon + hours(5)) {
  QuotaHistory history;
  for (const auto& reading : readings) history.add(kNoon + reading.at, reading.used, resets);
  return history.pace(kNoon + until);
}

// The rate is the rise within the last 30 minutes, divided by the time up to the moment of asking.
// What is left divided by that rate gives the moment it runs out, which is reported only if it
// comes before the reset.
TEST(Pace, RateOverTheLastHalfHourAndWhenItRunsOut) {
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    minutes until;
    std::optional<double> per_hour;            // none: no pace yet
    std::optional<minutes> runs_out_after_noon;  // none: lasts until the reset
  };
  // Steady use: 10 points in half an hour are 20 an hour, so the remaining 80 last 240 minutes, to
  // minute 270 and before the reset at 300. At minute 90, 5 points since minute 60 are 10 an hour;
  // the remaining 45 would last to minute 360, past the reset, so no instant is given. After the
  // fall to 2, only 2 to 7 in ten minutes counts: 30 an hour, and 93 left last 186 minutes.
  const Case cases[] = {
      {"no readings", {}, minutes(0), std::nullopt, std::nullopt},
      {"under five minutes of history", {{minutes(0), 10}, {minutes(4), 20}}, minutes(4), std::nullopt, std::nullopt},
      {"steady use: 10 points in 30 min", {{minutes(0), 10}, {minutes(15), 15}, {minutes(30), 20}}, minutes(30), 20.0,
       minutes(30 + 240)},
      {"fast use runs out before the reset", {{minutes(0), 40}, {minutes(30), 70}}, minutes(30), 60.0, minutes(60)},
      {"slow use lasts until the reset", {{minutes(0), 10}, {minutes(30), 11}}, minutes(30), 2.0, std::nullopt},
      {"only the last half hour counts", {{minutes(0), 0}, {minutes(60), 50}, {minutes(90), 55}}, minutes(90), 10.0,
       std::nullopt},
      {"quiet since the last reading: the rate falls", {{minutes(0), 40}, {minutes(15), 70}}, minutes(30), 60.0,
       minutes(60)},
      {"quiet for longer than the window", {{minutes(0), 40}, {minutes(15), 70}}, minutes(60), 0.0, std::nullopt},
      {"a fall in the share is a new window", {{minutes(0), 80}, {minutes(10), 2}, {minutes(20), 7}}, minutes(20), 30.0,
       minutes(20 + 186)},
      {"exhausted: nothing left to run out", {{minutes(0), 90}, {minutes(10), 100}}, minutes(10), 60.0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto pace = pace_of(c.readings, c.until);
    // Both sides must agree on whether there is a pace before either optional is dereferenced. A
    // row that expects none ends at the next line.
    ASSERT_EQ(pace.has_value(), c.per_hour.has_value()) << c.what;
    if (!pace) continue;
    EXPECT_DOUBLE_EQ(pace->used_pct_per_hour, *c.per_hour) << c.what;
    ASSERT_EQ(pace->runs_out_at.has_value(), c.runs_out_after_noon.has_value()) << c.what;
    if (c.runs_out_after_noon) {
      EXPECT_EQ(*pace->runs_out_at, kNoon + *c.runs_out_after_noon) << c.what;
    }
  }
}

TEST(Pace, ANewResetInstantStartsAfreshAndWithoutOneItStillRunsOut) {
  QuotaHistory history;
  history.add(kNoon, 10, kNoon + hours(1));
  history.add(kNoon + minutes(20), 50, kNoon + hours(1));
  // The share rises from 50 to 52, so only the reset moving from 13:00 to 18:00 reveals the new
  // window. Its single reading is four minutes old when the pace is asked for, which is under the
  // five minutes needed.
  history.add(kNoon + minutes(30), 52, kNoon + hours(6));  // the window rolled over
  EXPECT_FALSE(history.pace(kNoon + minutes(34)));
  // Wobbling reset instants are the same window.
  history.add(kNoon + minutes(40), 62, kNoon + hours(6) + seconds(1));
  // The reset differs by one second, yet the reading from minute 30 still counts: 52 to 62 in ten
  // minutes is 60 an hour. Treated as a new window, it would leave one reading and no pace to
  // dereference.
  EXPECT_DOUBLE_EQ(history.pace(kNoon + minutes(40))->used_pct_per_hour, 60);

  // Without a reset there is nothing to cut the forecast off: 25 points in half an hour are 50 an
  // hour, and the remaining 75 last an hour and a half.
  const auto endless = pace_of({{minutes(0), 0}, {minutes(30), 25}}, minutes(30), std::nullopt);
  ASSERT_TRUE(endless && endless->runs_out_at);
  EXPECT_EQ(*endless->runs_out_at, kNoon + minutes(30) + hours(1) + minutes(30));
}

TEST(Pace, MemoryStaysBounded) {
  QuotaHistory history;
  // One reading a second for almost 28 hours. The share only rises and no reset is given, so no
  // new window ever empties the history and the bound has to come from thinning and ageing alone.
  for (int i = 0; i < 100000; ++i) history.add(kNoon + seconds(i), i * 0.0001, std::nullopt);
  EXPECT_LE(history.size(), QuotaHistory::kMaxSamples);
  // Half an hour at ten-second spacing is 180 readings, so 205 leaves some room.
  EXPECT_LE(history.size(), 205u);  // half an hour of readings about ten seconds apart
  // Thinning must not cost the result: enough history has to remain for a pace.
  EXPECT_TRUE(history.pace(kNoon + seconds(100000)));
}

TEST(StatusRecord, NoFiguresIsNotAFullQuota) {
  // A status without an expectation means that no source is configured for the provider, which
  // gives the reason "no source".
  ProviderStatus none;
  const json unconfigured = status_record(Provider::claude, default_record(Provider::claude), none, kNoon);
  EXPECT_EQ(unconfigured["available"], false);
  EXPECT_EQ(unconfigured["reason"], "no source");
  EXPECT_EQ(unconfigured["updated_at"], "");
  EXPECT_EQ(unconfigured["stale"], false);
  EXPECT_TRUE(unconfigured["pace"].is_null());
  EXPECT_TRUE(unconfigured["pace_secondary"].is_null());
  // This zero looks just like an unused quota, so a reader has to go by "available" to tell the
  // two apart.
  EXPECT_EQ(unconfigured["rate_limit_pct"], 0);  // the fields the pages read are all there
  EXPECT_EQ(unconfigured["resetsAt_secondary"], "");

  ProviderStatus waiting;
  // With a source expected but no figures yet, the reason is "starting" until the source names a
  // better one in missing_reason.
  waiting.expected = SourceExpectation{seconds(15), false};
  EXPECT_EQ(status_record(Provider::codex, default_record(Provider::codex), waiting, kNoon)["reason"], "starting");
  waiting.missing_reason = "open Codex";
  const json codex = status_record(Provider::codex, default_record(Provider::codex), waiting, kNoon);
  EXPECT_EQ(codex["reason"], "open Codex");
  // Claude's default record has a second ring and so carries a null pace_secondary. The Codex one
  // has no second ring, and the key is left out entirely. The demo mark is likewise absent and not
  // false.
  EXPECT_FALSE(codex.contains("pace_secondary"));
  EXPECT_FALSE(codex.contains("demo"));
}

// It has no reset instant, so a pace built on it gives a run-out time however far off that is.
Quota five_hour(double used) { return {"five_hour", "5-hour", used, std::nullopt, 300}; }

TEST(StatusRecord, FiguresCarryTheirAgeAndTheDemoMark) {
  ProviderUsage usage;
  usage.quotas = {five_hour(30)};
  ProviderStatus status;
  status.expected = SourceExpectation{minutes(3), false};
  status.updated_at = kNoon - minutes(2);
  status.missing_reason = "sign in to Claude";  // a failed poll after good figures
  // The figures are two minutes old with a limit of three, so they count as good and the failed
  // poll is not mentioned.
  json record = status_record(Provider::claude, record_json(Provider::claude, usage), status, kNoon);
  EXPECT_EQ(record["available"], true);
  EXPECT_FALSE(record.contains("reason"));
  EXPECT_EQ(record["rate_limit_pct"], 30);
  EXPECT_EQ(record["updated_at"], "2025-06-01T11:58:00Z");
  EXPECT_EQ(record["stale"], false);
  // The same record two minutes later: the age is now four minutes, past the limit, and the reason
  // comes out.
  record = status_record(Provider::claude, record_json(Provider::claude, usage), status, kNoon + minutes(2));
  EXPECT_EQ(record["stale"], true);
  EXPECT_EQ(record["reason"], "sign in to Claude");  // why they could not be renewed

  // A source that says it is offline keeps its figures, and says why.
  ProviderUsage offline;
  // The source's own word wins over the age: updated_at is still only two minutes back, yet the
  // record is unavailable.
  offline.available = false;
  status.missing_reason = "open Antigravity";
  record = status_record(Provider::antigravity, record_json(Provider::antigravity, offline), status, kNoon);
  EXPECT_EQ(record["available"], false);
  EXPECT_EQ(record["reason"], "open Antigravity");

  status.expected->demo = true;
  EXPECT_EQ(status_record(Provider::codex, record_json(Provider::codex, usage), status, kNoon)["demo"], true);
}

// Drives a SnapshotModel by a clock that moves only when a test assigns `now`. Each snapshot the
// model sends out is parsed and appended to `heard`, so a test can check both the content of the
// events and how many there were.
class FakeClockModel : public ::testing::Test {
 protected:
  FakeClockModel() : model([this] { return now; }) {
    model.set_listener([this](const std::string& text) { heard.push_back(json::parse(text)); });
  }
  // Publishes at the current fake time, lets the main loop deliver, and returns Claude's part of
  // the latest event. If the publication caused no event, that is the part from an earlier one.
  // The weekly share stays at 5, so only the 5-hour figure moves between calls.
  json publish_claude(double used) {
    ProviderUsage usage;
    usage.quotas = {five_hour(used), {"seven_day", "Weekly", 5, std::nullopt, 10080}};
    model.publish(Provider::claude, record_json(Provider::claude, usage), now);
    run_pending();
    return heard.empty() ? json() : heard.back()["claude"];
  }
  // The order of the list matters: the first quota fills the main fields of the record, the second
  // the "_secondary" ones.
  json publish_codex(std::vector<Quota> quotas) {
    ProviderUsage usage;
    usage.quotas = std::move(quotas);
    model.publish(Provider::codex, record_json(Provider::codex, usage), now);
    run_pending();
    return heard.empty() ? json() : heard.back()["codex"];
  }
  // Declared before the model, whose clock reads it, so it is initialised by the time the model is
  // constructed.
  Instant now = kNoon;
  SnapshotModel model;
  std::vector<json> heard;
};

TEST_F(FakeClockModel, TurnsStaleByTheClockAloneAndFreshAgainWithTheNextReading) {
  model.expect(Provider::claude, {minutes(3), false});
  EXPECT_EQ(publish_claude(40)["stale"], false);
  // 181 s after the reading, the first second at which a limit of three minutes is exceeded.
  ASSERT_EQ(model.next_recheck(), kNoon + minutes(3) + seconds(1));

  now = *model.next_recheck();  // what the model's timer does when it rings
  model.flush();
  // One event from the publication and one from the flush. The second came without any new
  // reading.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard.back()["claude"]["stale"], true);
  EXPECT_EQ(heard.back()["claude"]["rate_limit_pct"], 40);  // the figures stay
  EXPECT_EQ(heard.back()["claude"]["updated_at"], "2025-06-01T12:00:00Z");
  EXPECT_FALSE(model.next_recheck());  // nothing left to turn stale

  now += minutes(1);
  EXPECT_EQ(publish_claude(41)["stale"], false);
}

TEST_F(FakeClockModel, AQuietConfirmationMovesTheAgeWithoutAnEventStorm) {
  model.expect(Provider::codex, {seconds(15), false});
  model.expect(Provider::claude, {minutes(3), false});
  publish_claude(10);
  const std::size_t events = heard.size();
  // The last confirmation falls at 12:00:55. None of them changes a figure, so all of them
  // together must cause no event.
  for (int i = 1; i <= 11; ++i) {  // a quiet poll every five seconds for 55 s
    now = kNoon + seconds(5 * i);
    model.confirm(Provider::claude, now);
    run_pending();
  }
  EXPECT_EQ(heard.size(), events) << "only the age moved";
  // The held-back change of age is what comes due next. Staleness is further off: confirmed at 55
  // s, Claude's figures would turn stale only at 236 s.
  EXPECT_EQ(model.next_recheck(), kNoon + SnapshotModel::kMinorChangeInterval);
  now = kNoon + seconds(60);
  model.flush();
  ASSERT_EQ(heard.size(), events + 1);
  // The event carries the instant of the last confirmation, not that of the flush five seconds
  // later.
  EXPECT_EQ(heard.back()["claude"]["updated_at"], "2025-06-01T12:00:55Z");
  EXPECT_EQ(heard.back()["claude"]["stale"], false);
  // Codex never had figures: it says so, and why.
  EXPECT_EQ(heard.back()["codex"]["available"], false);
  EXPECT_EQ(heard.back()["codex"]["reason"], "starting");
  EXPECT_EQ(heard.back()["antigravity"]["reason"], "no source");
}

TEST_F(FakeClockModel, PaceFollowsTheReadings) {
  model.expect(Provider::claude, {minutes(3), false});
  publish_claude(10);
  now += minutes(10);
  // From 10 to 20 in ten minutes is 60 an hour; the remaining 80 last 80 minutes from 12:10, which
  // gives 13:30.
  const json claude = publish_claude(20);
  ASSERT_TRUE(claude["pace"].is_object()) << claude.dump();
  EXPECT_EQ(claude["pace"]["used_pct_per_hour"], 60);
  EXPECT_EQ(claude["pace"]["runs_out_at"], "2025-06-01T13:30:00Z");  // no reset pending
  EXPECT_EQ(claude["quotas"][0]["pace"], claude["pace"]);
  EXPECT_TRUE(claude["pace_secondary"].is_object());
  // The weekly share was 5 both times. Two readings without a rise are a pace of zero, which is
  // different from the null of a quota with too little history.
  EXPECT_EQ(claude["pace_secondary"]["used_pct_per_hour"], 0);
  EXPECT_EQ(claude["quotas"][1]["pace"], claude["pace_secondary"]);
}

TEST_F(FakeClockModel, PaceBelongsToTheQuotaNotToItsPlaceInTheList) {
  const Quota weekly{"weekly", "Weekly", 10, std::nullopt, 10080};
  model.expect(Provider::codex, {seconds(15), false});
  json codex = publish_codex({weekly});
  EXPECT_FALSE(codex.contains("pace_secondary"));  // one ring: the weekly one
  now += minutes(10);
  // A 5-hour window appears beside it: the weekly quota becomes the second ring
  // and keeps its history.
  Quota later = weekly;
  later.used_pct = 20;
  codex = publish_codex({five_hour(5), later});
  ASSERT_TRUE(codex["pace_secondary"].is_object()) << codex.dump();
  // The weekly quota went from 10 to 20 in ten minutes while moving from first to second place. A
  // history kept by position would compare 10 with the 5-hour quota's 5 and have a single reading
  // for the second ring.
  EXPECT_EQ(codex["pace_secondary"]["used_pct_per_hour"], 60);
  EXPECT_EQ(codex["rate_limit_pct_secondary"], 20);
  EXPECT_TRUE(codex["pace"].is_null());  // the 5-hour window has a single reading
  EXPECT_TRUE(codex["quotas"][0]["pace"].is_null());
  EXPECT_EQ(codex["quotas"][1]["pace"], codex["pace_secondary"]);

  // A quota that leaves the list is forgotten; coming back, it starts afresh.
  now += minutes(10);
  // Publishing without the weekly quota is what discards its history.
  publish_codex({five_hour(6)});
  now += minutes(10);
  codex = publish_codex({five_hour(7), later});
  // The weekly readings from noon and 12:10 are still within half an hour, so only their removal
  // explains the missing pace.
  EXPECT_TRUE(codex["pace_secondary"].is_null()) << codex.dump();
}

}  // namespace
}  // namespace sorvane
