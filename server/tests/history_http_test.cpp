// /api/history on the real binary over loopback, fed by a snapshot file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "core/time_text.h"
#include "support/http_client.h"
#include "support/page_endpoint_rules.h"
#include "support/read_only_folder.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json quota(const char* id, const char* label, double pct, const char* reset, int window) {
  return {{"id", id},
          {"label", label},
          {"used_pct", pct},
          {"resets_at", reset},
          {"window_minutes", window}};
}

// Figures as of `minutes_ago`; rows are stamped by the second.
json usage(double five_hour_pct, int minutes_ago = 10) {
  // All records share this one stamp, so a later call with a smaller minutes_ago makes every
  // figure newer, even those whose value stays the same.
  const std::string updated_at =
      format_instant(to_instant(Clock::now()) - std::chrono::minutes(minutes_ago));
  json snapshot = {
      {"claude",
       {{"rate_limit_pct", five_hour_pct},
        {"rate_limit_pct_secondary", 12},
        {"quotas",
         {quota("five_hour", "5-hour", five_hour_pct, "2099-01-01T05:00:00Z", 300),
          quota("seven_day", "Weekly", 12, "2099-01-07T00:00:00Z", 10080)}}}},
      {"codex",
       {{"rate_limit_pct", 100},
        {"quotas", {quota("weekly", "Weekly", 100, "2099-01-04T00:00:00Z", 10080)}}}},
      // Demo figures never enter the history, wherever they come from.
      {"antigravity",
       {{"rate_limit_pct", 50},
        {"rate_limit_pct_secondary", 50},
        {"demo", true},
        {"quotas", {quota("gemini", "Gemini", 50, "2099-01-01T05:00:00Z", 300)}}}},
  };
  for (auto& [key, record] : snapshot.items()) record["updated_at"] = updated_at;
  return snapshot;
}

json file_config(const std::filesystem::path& file, json extra = json::object()) {
  json config = {{"sources", {{{"type", "file"}, {"path", file.string()}}}}};
  // update replaces whole top-level keys, so an extra "sources" would take the place of the file
  // source instead of adding to it.
  config.update(extra);
  return config;
}

// The history once `done` holds for it (the worker stores in its own time).
json history_when(std::uint16_t port, const std::function<bool(const json&)>& done) {
  json last;
  // Asks again every 50 ms for up to 5 s; answers other than 200 are passed over.
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < deadline;) {
    const auto response = http_request(port, "GET", "/api/history?days=1");
    if (response.status == 200) {
      last = json::parse(response.body);
      if (done(last)) return last;
    }
    std::this_thread::sleep_for(50ms);
  }
  // ADD_FAILURE does not stop the caller, which goes on with the last history seen, or with null
  // if no request was answered with 200.
  ADD_FAILURE() << "history never got there: " << last.dump();
  return last;
}

// The result points into `history`, so the caller has to keep that object alive while using it;
// nullptr means there is no such quota.
const json* find_quota(const json& history, const std::string& provider, const std::string& id) {
  for (const json& q : history["quotas"])
    if (q["provider"] == provider && q["id"] == id) return &q;
  return nullptr;
}

TEST(HistoryEndpoint, EveryChangeOfARealQuotaUnderTheStreamsOriginRules) {
  TempDir files;
  const auto snapshot = files / "usage.json";
  write_file(snapshot, usage(31.5).dump());
  ServerFixture fixture(file_config(snapshot, {{"push_interval_seconds", 0.05}}));

  // Three quotas are two from claude and one from codex; the antigravity one is marked as demo and
  // must stay out.
  const json first =
      history_when(fixture.port(), [](const json& h) { return h["quotas"].size() == 3; });
  EXPECT_TRUE(std::filesystem::exists(fixture.dir() / "state" / "sorvane" / "history.sqlite3"));
  EXPECT_FALSE(find_quota(first, "antigravity", "gemini")) << "a demo figure was stored";
  const json* codex = find_quota(first, "codex", "weekly");
  ASSERT_TRUE(codex);
  EXPECT_EQ((*codex)["label"], "Weekly");
  EXPECT_EQ((*codex)["window_minutes"], 10080);
  ASSERT_EQ((*codex)["points"].size(), 1u);
  // A point is a pair: the time in milliseconds since the epoch, then the percentage used.
  EXPECT_EQ((*codex)["points"][0][1], 100);
  const auto at_ms = (*codex)["points"][0][0].get<std::int64_t>();
  const auto from = parse_instant(first["from"].get<std::string>());
  const auto to = parse_instant(first["to"].get<std::string>());
  ASSERT_TRUE(from && to);
  // days=1 must span exactly 24 hours.
  EXPECT_EQ(*to - *from, std::chrono::hours(24));
  // Instants count whole seconds and points milliseconds, hence the factor of 1000.
  EXPECT_GE(at_ms, from->time_since_epoch().count() * 1000);
  EXPECT_LE(at_ms, to->time_since_epoch().count() * 1000);
  ASSERT_EQ((*codex)["windows"].size(), 1u);
  EXPECT_EQ((*codex)["windows"][0]["resets_at"], "2099-01-04T00:00:00Z");
  EXPECT_EQ((*codex)["windows"][0]["peak_used_pct"], 100);
  // The quota stands at 100, so its window also has to say when the limit was reached.
  EXPECT_TRUE((*codex)["windows"][0]["reached_at"].is_string());

  // A new figure adds a point; the unchanged ones add none.
  replace_file(snapshot, usage(40, 5).dump());
  // Waiting for the second point of five_hour shows that the new snapshot was stored, so the
  // counts below are not read too early.
  const json second = history_when(fixture.port(), [](const json& h) {
    const json* five = find_quota(h, "claude", "five_hour");
    return five && (*five)["points"].size() == 2;
  });
  EXPECT_EQ((*find_quota(second, "claude", "five_hour"))["points"][1][1], 40);
  // This figure came with a newer updated_at but the same value: points follow changes of value,
  // not of time.
  EXPECT_EQ((*find_quota(second, "claude", "seven_day"))["points"].size(), 1u);
  EXPECT_EQ((*find_quota(second, "codex", "weekly"))["points"].size(), 1u);

  // 400 is the largest number of days accepted; the next test has 401 refused.
  expect_page_endpoint_rules(fixture.port(), "/api/history?days=400");
}

TEST(HistoryEndpoint, AnyOtherQuestionIsRefused) {
  ServerFixture fixture(json{{"sources", {{{"type", "demo"}}}}});
  // Covers a missing or empty query, both ends of the range, values that are not whole numbers, a
  // repeated parameter even with the same value, and an unknown one.
  for (const char* path :
       {"/api/history", "/api/history?days=0", "/api/history?days=401", "/api/history?days=abc",
        "/api/history?days=1.5", "/api/history?days=-3", "/api/history?days=7&days=7",
        "/api/history?days=7&days=30", "/api/history?days=7&page=2", "/api/history?"}) {
    const auto response = http_request(fixture.port(), "GET", path);
    EXPECT_EQ(response.status, 400) << path;
  }
  const auto posted = http_request(fixture.port(), "POST", "/api/history?days=7");
  EXPECT_EQ(posted.status, 405);
  EXPECT_EQ(posted.header("allow"), "GET");
  // The demo alone: an answer without quotas.
  const auto demo = http_request(fixture.port(), "GET", "/api/history?days=1");
  ASSERT_EQ(demo.status, 200);
  EXPECT_EQ(json::parse(demo.body)["quotas"], json::array());
}

TEST(HistoryEndpoint, MovedTurnedOffOrUnwritableAndTheStreamGoesOn) {
  TempDir files;
  const auto snapshot = files / "usage.json";
  write_file(snapshot, usage(10).dump());
  {
    ServerFixture off(file_config(snapshot, {{"history", false}}));
    // Turned off, the endpoint is absent (404), unlike a history that was wanted but cannot be
    // written, which gives 503 below.
    EXPECT_EQ(http_request(off.port(), "GET", "/api/history?days=1").status, 404);
    EXPECT_FALSE(std::filesystem::exists(off.dir() / "state" / "sorvane" / "history.sqlite3"));
  }
  {
    ServerFixture moved(
        file_config(snapshot, {{"history", (files / "elsewhere" / "h.db").string()}}));
    // Only the wait matters here: once the quotas are served, the file must exist.
    history_when(moved.port(), [](const json& h) { return h["quotas"].size() == 3; });
    EXPECT_TRUE(std::filesystem::exists(files / "elsewhere" / "h.db"));
  }
  ReadOnlyFolder locked(files / "locked");
  // Permissions may not bind, for example when running as root, and the rest would then prove
  // nothing. The skip ends the test here, after the two cases above have been checked.
  if (!locked.effective()) GTEST_SKIP() << "no way to make a folder read-only here";
  ServerFixture unwritable(
      file_config(snapshot, {{"history", (locked.path() / "history.sqlite3").string()},
                             {"push_interval_seconds", 0.05}}));
  EventStream stream(unwritable.port());
  // The first snapshot has to be read off the stream before the file changes, so that the next
  // data is the change itself.
  ASSERT_TRUE(stream.next_data(2s));
  replace_file(snapshot, usage(20).dump());
  const auto changed = stream.next_data(3s);
  ASSERT_TRUE(changed);
  EXPECT_EQ(json::parse(*changed)["claude"]["rate_limit_pct"], 20);
  EXPECT_EQ(http_request(unwritable.port(), "GET", "/api/history?days=1").status, 503);
  const std::string log = unwritable.server().log_text();
  EXPECT_NE(log.find("history off"), std::string::npos) << log;
  // The first and the last occurrence coincide only when there is at most one; the check before
  // this rules out none.
  EXPECT_EQ(log.find("history off"), log.rfind("history off")) << "said more than once: " << log;
}

TEST(HistoryEndpoint, ADamagedHistoryIsKeptAsideAndAFreshOneStarted) {
  TempDir files;
  const auto snapshot = files / "usage.json";
  write_file(snapshot, usage(10).dump());
  const auto file = files / "history.sqlite3";
  write_file(file, "these are not the pages of a database, but they are someone's bytes");
  ServerFixture fixture(file_config(snapshot, {{"history", file.string()}}));
  // Three quotas served from the same path show that a new database took the place of the
  // unreadable one.
  history_when(fixture.port(), [](const json& h) { return h["quotas"].size() == 3; });
  const std::string log = fixture.server().log_text();
  // The log must name the file and where it was kept; what follows ".broken-" is left open.
  EXPECT_NE(log.find("could not be read; kept as " + file.string() + ".broken-"), std::string::npos)
      << log;
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(files.path())) {
    // The folder also holds the snapshot and the new history, so only names with the kept-aside
    // prefix are looked at.
    if (entry.path().filename().string().rfind("history.sqlite3.broken-", 0) != 0) continue;
    ++kept;
    // The old bytes must survive unchanged, and the count below allows just one such copy.
    EXPECT_EQ(read_file(entry.path()),
              "these are not the pages of a database, but they are someone's bytes");
  }
  EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace sorvane::testing
