/*
 * Follows a quota from a provider's figures to the JSON that is announced. Quotas become a
 * provider's record, the ring rule picks at most two of them, and positional fields such as
 * rate_limit_pct are derived from the list; complete_quotas goes the other way for records that
 * have no list. A snapshot file is parsed into the same three records, and SnapshotModel holds the
 * current ones and tells its listener of changes once the GLib main loop runs. The tests share a
 * fixed instant and a quota builder, but no mutable state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/time_text.h"
#include "snapshot/legacy_fields.h"
#include "snapshot/quota_catalog.h"
#include "snapshot/quota_rings.h"
#include "snapshot/snapshot_file.h"
#include "snapshot/snapshot_model.h"
#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

using nlohmann::json;
using std::chrono::seconds;

// Dereferenced without a check during static initialisation, so this text must stay parseable.
// Expected texts of 13:00:00Z further down are this instant plus 3600 seconds.
const Instant kNoon = *parse_instant("2025-06-01T12:00:00Z");

TEST(Instants, IsoTextWithAZoneBothWays) {
  EXPECT_EQ(format_instant(kNoon), "2025-06-01T12:00:00Z");
  // The offset is subtracted: 14:00 at +02:00 is 12:00 UTC.
  EXPECT_EQ(parse_instant("2025-06-01T14:00:00+02:00"), kNoon);
  // The fraction is dropped, since the result equals an instant of whole seconds.
  EXPECT_EQ(parse_instant("2025-06-01T12:00:00.943648+00:00"), kNoon);
  EXPECT_EQ(parse_instant("2025-06-01T12:00:00"), std::nullopt);  // no zone: ambiguous
  EXPECT_EQ(parse_instant("soon"), std::nullopt);
  EXPECT_EQ(parse_instant(""), std::nullopt);
  // Garbage figures from a log stay inside the calendar instead of overflowing.
  EXPECT_EQ(format_instant(instant_from_unix(1e30)), "9999-12-31T23:59:59Z");
  EXPECT_EQ(format_instant(instant_from_unix(-5)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_instant(instant_from_unix(std::nan(""))), "1970-01-01T00:00:00Z");
}

// Takes the window before the reset time, the reverse of their order in Quota, because more
// callers give a window than a reset. The label comes from the catalog, so tests name only the id.
Quota quota(Provider provider, std::string id, double used, std::optional<int> minutes = {},
            std::optional<Instant> resets = {}) {
  return {id, quota_label(provider, id), used, resets, minutes};
}

TEST(Records, CarryEveryFieldThePagesRead) {
  ProviderUsage usage;
  usage.quotas = {quota(Provider::claude, "five_hour", 42.5, 300, kNoon),
                  quota(Provider::claude, "seven_day", 7, 10080, kNoon + seconds(3600))};
  // The first quota also fills the plain positional fields and the second the _secondary ones, so
  // the same figures are expected twice, once in the list and once beside it.
  const json claude = record_json(Provider::claude, usage);
  EXPECT_EQ(claude["provider"], "Claude");
  EXPECT_EQ(claude["quotas"][0],
            json::parse(R"({"id": "five_hour", "label": "5-hour", "used_pct": 42.5,
      "resets_at": "2025-06-01T12:00:00Z", "window_minutes": 300, "pace": null})"));
  EXPECT_EQ(claude["rate_limit_pct"], 42.5);
  EXPECT_EQ(claude["resetsAt"], "2025-06-01T12:00:00Z");
  EXPECT_EQ(claude["rate_limit_pct_secondary"], 7);
  EXPECT_EQ(claude["resetsAt_secondary"], "2025-06-01T13:00:00Z");
  EXPECT_FALSE(claude.contains("reset_credits"));

  // A record made from no figures still has its keys: Codex gets a null reset_credits, where the
  // Claude record above has no such key, and an empty text for the reset time. The _secondary
  // fields are left out altogether.
  const json codex = record_json(Provider::codex, ProviderUsage{});
  EXPECT_EQ(codex["quotas"], json::array());  // no figures: an empty list
  EXPECT_TRUE(codex["reset_credits"].is_null());
  EXPECT_EQ(codex["resetsAt"], "");
  EXPECT_FALSE(codex.contains("rate_limit_pct_secondary"));
  EXPECT_FALSE(codex.contains("credits"));

  ProviderUsage offline;
  offline.available = false;
  const json antigravity = record_json(Provider::antigravity, offline);
  EXPECT_EQ(antigravity["available"], false);
  EXPECT_TRUE(antigravity["extraRateWindows"].is_array());
  // The available key is absent for a default usage and appears as false once the usage is marked
  // offline, so a reader has to take absence as available.
  EXPECT_FALSE(record_json(Provider::antigravity, ProviderUsage{}).contains("available"));
}

TEST(Records, DefaultSnapshotIsThePagesInitialOne) {
  const json snapshot = default_snapshot();
  EXPECT_EQ(snapshot["antigravity"]["ai_credits"], 780);
  EXPECT_EQ(snapshot["claude"]["status"], "NORMAL");
  // The empty state is spelled out as 0, "" and an empty list. The snapshot is const, so
  // operator[] cannot quietly add a key that is absent.
  for (const char* key : {"claude", "codex", "antigravity"}) {
    EXPECT_EQ(snapshot[key]["rate_limit_pct"], 0) << key;
    EXPECT_EQ(snapshot[key]["resetsAt"], "") << key;
    EXPECT_EQ(snapshot[key]["quotas"], json::array()) << key;
  }
}

TEST(Records, AQuotaPastItsResetHasBeenReset) {
  const Quota used = quota(Provider::claude, "five_hour", 80, 300, kNoon);
  // The reset instant itself already counts as past: one second before noon the 80 stands, at noon
  // it becomes 0.
  EXPECT_EQ(settle(used, kNoon - seconds(1)).used_pct, 80);
  const Quota reset = settle(used, kNoon);
  EXPECT_EQ(reset.used_pct, 0);
  // The old reset time is cleared along with the usage, since it no longer lies ahead.
  EXPECT_FALSE(reset.resets_at);
  EXPECT_EQ(reset.window_minutes, 300);  // still the same window
  // Without a reset time there is nothing to expire, so 55 is kept.
  EXPECT_EQ(settle(quota(Provider::claude, "five_hour", 55), kNoon).used_pct, 55);
}

// The id and window are all that varies between quotas here; the loop gives each one a usage of 1,
// so the choice cannot hinge on usage.
struct Listed {
  const char* id;
  std::optional<int> minutes;
};

TEST(RingRule, WhichQuotasTheOrbDraws) {
  struct Case {
    Provider provider;
    std::vector<Listed> quotas;
    const char* main;    // "": none
    const char* second;  // "": none
  };
  // For Claude only five_hour and seven_day are drawn, and seven_day moves up to the main ring
  // when it is alone. For Codex the list order does not matter: weekly before five_hour still
  // gives five_hour as main. Beside a main five_hour, window_20160 wins over window_43200 although
  // it is listed later, yet without a short window window_43200 beats weekly for the main ring. A
  // quota such as gpt_5_pro is drawn only when nothing else is listed.
  const Case cases[] = {
      {Provider::claude, {{"five_hour", 300}, {"seven_day", 10080}}, "five_hour", "seven_day"},
      {Provider::claude, {{"seven_day", 10080}, {"seven_day_opus", 10080}}, "seven_day", ""},
      {Provider::claude, {{"five_hour", std::nullopt}}, "five_hour", ""},
      {Provider::claude, {{"seven_day_sonnet", 10080}, {"five_hour", 300}}, "five_hour", ""},
      {Provider::claude, {{"seven_day_opus", 10080}, {"extra_usage", std::nullopt}}, "", ""},
      {Provider::codex, {{"weekly", 10080}}, "weekly", ""},
      {Provider::codex, {{"five_hour", 300}, {"weekly", 10080}}, "five_hour", "weekly"},
      {Provider::codex, {{"weekly", 10080}, {"five_hour", 300}}, "five_hour", "weekly"},
      {Provider::codex,
       {{"five_hour", std::nullopt}, {"weekly", std::nullopt}},
       "five_hour",
       "weekly"},
      {Provider::codex, {{"five_hour", 90}, {"five_hour_2", 300}}, "five_hour", ""},
      {Provider::codex,
       {{"five_hour", 1440}, {"window_43200", 43200}, {"window_20160", 20160}},
       "five_hour",
       "window_20160"},
      {Provider::codex,
       {{"five_hour", 300}, {"code_review", 10080}, {"weekly", 10080}},
       "five_hour",
       "weekly"},
      {Provider::codex, {{"weekly", 10080}, {"window_43200", 43200}}, "window_43200", ""},
      {Provider::codex, {{"gpt_5_pro", std::nullopt}}, "gpt_5_pro", ""},
      {Provider::codex, {{"gpt_5_pro", std::nullopt}, {"weekly", std::nullopt}}, "weekly", ""},
      {Provider::codex, {{"window_20", 20}, {"gpt_5_pro", std::nullopt}}, "window_20", ""},
      {Provider::antigravity,
       {{"gemini", std::nullopt}, {"claude", std::nullopt}},
       "gemini",
       "claude"},
      {Provider::antigravity, {{"claude", std::nullopt}}, "claude", ""},
      {Provider::codex, {}, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<Quota> quotas;
    std::string what = std::string(info(c.provider).key) + ":";
    for (const auto& listed : c.quotas) {
      quotas.push_back(quota(c.provider, listed.id, 1, listed.minutes));
      what += std::string(" ") + listed.id;
    }
    // The rings are optional indexes into this vector, not copies, so they hold only as long as
    // its order is unchanged.
    const Rings rings = ring_quotas(c.provider, quotas);
    EXPECT_EQ(rings.main ? quotas[*rings.main].id : "", c.main) << what;
    EXPECT_EQ(rings.second ? quotas[*rings.second].id : "", c.second) << what;
  }
}

TEST(LegacyFields, ThePositionalFieldsFollowTheRings) {
  // One member is null on purpose: the pace has to be carried over as it is, not rebuilt or
  // stripped.
  const json pace = {{"used_pct_per_hour", 4.2}, {"runs_out_at", nullptr}};
  // Builds a list entry that resets an hour after noon, with the id standing in as its label. The
  // pace is set afterwards because quota_json is given no pace to write.
  auto listed = [&](std::string id, double used, std::optional<int> minutes, bool paced = false) {
    json entry = quota_json({id, id, used, kNoon + seconds(3600), minutes});
    if (paced) entry["pace"] = pace;
    return entry;
  };
  struct Case {
    const char* what;
    Provider provider;
    json quotas;
    double plain;
    bool plain_paced;
    std::optional<double> secondary;  // none: the _secondary fields are absent
    bool secondary_paced;
  };
  // The providers treat a missing ring differently. Claude always has _secondary fields: weekly
  // alone fills both sets with 64, and 5-hour alone leaves the second at 0. Codex drops them when
  // there is no second ring. Antigravity crosses over: gemini is its main ring, but the plain
  // fields come from claude and the _secondary ones from gemini, so 40 and 100 in the list come
  // out as plain 100 and secondary 40.
  const Case cases[] = {
      {"claude: 5-hour and weekly",
       Provider::claude,
       {listed("five_hour", 30, 300, true), listed("seven_day", 12, 10080)},
       30,
       true,
       12,
       false},
      {"claude: weekly only, in both",
       Provider::claude,
       {listed("seven_day", 64, 10080, true)},
       64,
       true,
       64,
       true},
      {"claude: 5-hour only",
       Provider::claude,
       {listed("five_hour", 15, 300)},
       15,
       false,
       0,
       false},
      {"claude: no rings",
       Provider::claude,
       {listed("seven_day_opus", 90, 10080)},
       0,
       false,
       0,
       false},
      {"codex: weekly only",
       Provider::codex,
       {listed("weekly", 80, 10080, true)},
       80,
       true,
       std::nullopt,
       false},
      {"codex: weekly beside 5-hour",
       Provider::codex,
       {listed("five_hour", 25, 300), listed("weekly", 80, 10080, true)},
       25,
       false,
       80,
       true},
      {"codex: nothing", Provider::codex, json::array(), 0, false, std::nullopt, false},
      {"antigravity: plain is the Claude pool",
       Provider::antigravity,
       {listed("gemini", 40, std::nullopt), listed("claude", 100, std::nullopt, true)},
       100,
       true,
       40,
       false},
      {"antigravity: Gemini only",
       Provider::antigravity,
       {listed("gemini", 40, std::nullopt, true)},
       0,
       false,
       40,
       true},
  };
  for (const auto& c : cases) {
    // Stale positional fields from before are replaced or removed.
    json record = {
        {"quotas", c.quotas}, {"rate_limit_pct_secondary", 99}, {"resetsAt_secondary", "x"}};
    write_legacy_fields(c.provider, record);
    EXPECT_EQ(record["rate_limit_pct"], c.plain) << c.what;
    // Exhaustion starts at exactly 100. A quota outside the rings has no say: seven_day_opus at 90
    // leaves the plain figure at 0.
    EXPECT_EQ(record["status"], c.plain >= 100 ? "EXHAUSTED" : "NORMAL") << c.what;
    EXPECT_EQ(record["pace"], c.plain_paced ? pace : json(nullptr)) << c.what;
    // In this table a plain figure of 0 means that no quota stands behind it, hence no reset time.
    // A new row with a real quota at 0 would be misread here.
    EXPECT_EQ(record["resetsAt"], c.plain > 0 ? "2025-06-01T13:00:00Z" : "") << c.what;
    // Presence is settled before any value is read, because operator[] on this non-const record
    // would insert a null for an absent key and hide the difference.
    ASSERT_EQ(record.contains("rate_limit_pct_secondary"), c.secondary.has_value()) << c.what;
    EXPECT_EQ(record.contains("pace_secondary"), c.secondary.has_value()) << c.what;
    EXPECT_EQ(record.contains("status_secondary"), c.secondary.has_value()) << c.what;
    if (!c.secondary) continue;
    EXPECT_EQ(record["rate_limit_pct_secondary"], *c.secondary) << c.what;
    EXPECT_EQ(record["pace_secondary"], c.secondary_paced ? pace : json(nullptr)) << c.what;
  }
}

TEST(LegacyFields, ARecordWithoutQuotasGetsThemFromItsPositionalFields) {
  struct Case {
    Provider provider;
    json record;
    json quotas;
  };
  // Position decides the id, and the id decides label and window: Claude's second figure becomes
  // seven_day with 7 * 24 * 60 = 10080 minutes, Codex's becomes weekly. An empty or absent reset
  // text turns into null, and an absent second figure adds no quota. For Antigravity the second
  // figure, 50, becomes gemini and is listed first, while the plain 40 becomes claude.
  const Case cases[] = {
      {Provider::claude,
       {{"rate_limit_pct", 10},
        {"resetsAt", "2025-06-01T12:00:00Z"},
        {"rate_limit_pct_secondary", 20},
        {"resetsAt_secondary", ""}},
       json::parse(R"([
         {"id": "five_hour", "label": "5-hour", "used_pct": 10, "resets_at": "2025-06-01T12:00:00Z",
          "window_minutes": 300, "pace": null},
         {"id": "seven_day", "label": "Weekly", "used_pct": 20, "resets_at": null,
          "window_minutes": 10080, "pace": null}])")},
      {Provider::codex,
       {{"rate_limit_pct", 30}, {"reset_credits", 0}},
       json::parse(R"([{"id": "five_hour", "label": "5-hour", "used_pct": 30, "resets_at": null,
                        "window_minutes": 300, "pace": null}])")},
      {Provider::codex, {{"rate_limit_pct", 30}, {"rate_limit_pct_secondary", 70}}, json::parse(R"([
         {"id": "five_hour", "label": "5-hour", "used_pct": 30, "resets_at": null, "window_minutes": 300, "pace": null},
         {"id": "weekly", "label": "Weekly", "used_pct": 70, "resets_at": null, "window_minutes": 10080, "pace": null}])")},
      {Provider::antigravity,
       {{"rate_limit_pct", 40},
        {"rate_limit_pct_secondary", 50},
        {"resetsAt_secondary", "2025-06-01T12:00:00Z"}},
       json::parse(R"([
         {"id": "gemini", "label": "Gemini", "used_pct": 50, "resets_at": "2025-06-01T12:00:00Z",
          "window_minutes": null, "pace": null},
         {"id": "claude", "label": "Claude", "used_pct": 40, "resets_at": null, "window_minutes": null, "pace": null}])")},
  };
  for (const auto& c : cases) {
    // Works on a copy, since the untouched original is needed for the comparison after the round
    // trip.
    json record = c.record;
    complete_quotas(c.provider, record);
    EXPECT_EQ(record["quotas"], c.quotas) << c.record.dump();
    // And back: the positional fields come out as they went in.
    write_legacy_fields(c.provider, record);
    // Only fields the record started with are compared; the conversion may add others, such as
    // status. Unrelated ones like reset_credits have to survive.
    for (const auto& [field, value] : c.record.items()) EXPECT_EQ(record[field], value) << field;

    // An empty list counts as present: it says there are no quotas, so the 5 beside it must not be
    // turned into one.
    json listed = {{"quotas", json::array()}, {"rate_limit_pct", 5}};
    complete_quotas(c.provider, listed);
    EXPECT_EQ(listed["quotas"], json::array()) << "a list of its own is kept";
  }
}

TEST(SnapshotFile, ARecordMayListItsQuotas) {
  // Claude gives no positional figures here, which is allowed because its list supplies them. The
  // list holds an excessive percentage, a repeated id and an entry without a window or label.
  auto parsed = parse_snapshot_file(R"({
    "claude": {"quotas": [{"id": "seven_day", "used_pct": 140, "resets_at": "2025-06-01T12:00:00Z"},
                          {"id": "seven_day", "used_pct": 1},
                          {"id": "seven_day_opus", "label": "Opus", "used_pct": 3, "window_minutes": 10080}]},
    "codex": {"rate_limit_pct": 30},
    "antigravity": {"rate_limit_pct": 40, "rate_limit_pct_secondary": 50}
  })");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const json& claude = parsed.value()["claude"];
  // Three entries go in and two come out: the second seven_day is dropped and the first one's
  // figures stand.
  ASSERT_EQ(claude["quotas"].size(), 2u);
  EXPECT_EQ(claude["quotas"][0]["label"],
            "Weekly");  // the catalog's label where the file gives none
  // 140 is clipped to 100 before the positional fields are derived.
  EXPECT_EQ(claude["quotas"][0]["used_pct"], 100);
  EXPECT_EQ(claude["quotas"][1]["label"], "Opus");
  EXPECT_EQ(claude["rate_limit_pct"], 100);  // derived: the weekly quota is the only ring
  EXPECT_EQ(claude["resetsAt_secondary"], "2025-06-01T12:00:00Z");
  EXPECT_FALSE(parsed.value()["codex"].contains("quotas"));  // made when it is published

  // A figure given as text is refused, not converted, and an entry needs an id. The reason names
  // the entry by its index, counted from 0.
  for (const auto& [quotas, reason] : std::vector<std::pair<const char*, const char*>>{
           {R"({"id": "five_hour"})", "\"claude.quotas\" is not a list"},
           {R"([{"id": "five_hour", "used_pct": "12"}])", "\"claude.quotas[0]\" is not a quota"},
           {R"([{"used_pct": 12}])", "\"claude.quotas[0]\" is not a quota"}}) {
    // The other two records are valid, so the refusal can only come from the spliced-in list.
    const std::string text =
        std::string(R"({"claude": {"quotas": )") + quotas +
        R"(}, "codex": {"rate_limit_pct": 1}, "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})";
    auto refused = parse_snapshot_file(text);
    ASSERT_FALSE(refused.ok()) << quotas;
    EXPECT_EQ(refused.error(), reason);
  }
}

TEST(SnapshotFile, AcceptsASnapshotOrTheThreeRecords) {
  const char* as_object = R"({
    "claude": {"rate_limit_pct": 10, "rate_limit_pct_secondary": 20, "resetsAt": "2025-06-01T12:00:00Z"},
    "codex": {"rate_limit_pct": 30, "reset_credits": 0},
    "antigravity": {"rate_limit_pct": 40, "rate_limit_pct_secondary": 50, "available": false, "x": 1}
  })";
  // In the list form each record is found by its provider, which may be written "Claude" or
  // "codex". The object form goes by key and needs no provider.
  const char* as_list = R"([
    {"provider": "Claude", "rate_limit_pct": 10, "rate_limit_pct_secondary": 20, "resetsAt": "2025-06-01T12:00:00Z"},
    {"provider": "codex", "rate_limit_pct": 30, "reset_credits": 0},
    {"provider": "Antigravity", "rate_limit_pct": 40, "rate_limit_pct_secondary": 50, "available": false, "x": 1}
  ])";
  // Both forms must give the same snapshot, so one set of checks serves them.
  for (const char* text : {as_object, as_list}) {
    auto parsed = parse_snapshot_file(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const json& snapshot = parsed.value();
    EXPECT_EQ(snapshot["claude"]["resetsAt"], "2025-06-01T12:00:00Z");
    EXPECT_EQ(snapshot["claude"]["resetsAt_secondary"], "");  // completed
    // The object form gave no provider, so the parser has to fill it in.
    EXPECT_EQ(snapshot["claude"]["provider"], "Claude");
    EXPECT_EQ(snapshot["codex"]["reset_credits"], 0);
    EXPECT_EQ(snapshot["antigravity"]["available"], false);
    EXPECT_EQ(snapshot["antigravity"]["x"], 1);  // extra fields pass through
  }
}

TEST(SnapshotFile, SaysWhyAFileCannotBeUsed) {
  // Each of the three-record rows has a single defect, so the expected reason is unambiguous.
  // Claude needs both figures while Codex needs only the plain one, and an absent figure is
  // reported with the same words as one of the wrong type.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not valid JSON"},
      {"42", "not a JSON object or list"},
      {R"({"claude": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1},
           "codex": {"rate_limit_pct": 1}})",
       "no \"antigravity\" record"},
      {R"({"claude": {"rate_limit_pct": "1", "rate_limit_pct_secondary": 1},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.rate_limit_pct\" is not a number"},
      {R"({"claude": {"rate_limit_pct": 1},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.rate_limit_pct_secondary\" is not a number"},
      {R"({"claude": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1, "resetsAt": 5},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.resetsAt\" is not text"},
      {R"([{"provider": "Gemini", "rate_limit_pct": 1}])", "a record without a known \"provider\""},
  };
  for (const auto& [text, reason] : cases) {
    auto parsed = parse_snapshot_file(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), reason);
  }
}

TEST(SnapshotModel, RecordsReplacedTogetherMakeOneAnnouncement) {
  // The clock is pinned to noon, so the outcome does not depend on when the test runs.
  SnapshotModel model([] { return kNoon; });
  std::vector<std::string> heard;
  model.set_listener([&](const std::string& text) { heard.push_back(text); });
  ProviderUsage usage;
  usage.quotas = {quota(Provider::codex, "five_hour", 12, 300)};
  model.publish(Provider::claude, record_json(Provider::claude, usage), kNoon);
  model.publish(Provider::codex, record_json(Provider::codex, usage), kNoon);
  // Runs whatever is pending without blocking and stops when nothing was dispatched. Both records
  // are published before this, which lets them share one announcement.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_EQ(heard.size(), 1u);
  const json announced = json::parse(heard[0]);
  EXPECT_EQ(announced["claude"]["rate_limit_pct"], 12);
  EXPECT_EQ(announced["codex"]["rate_limit_pct"], 12);
  // Antigravity was not published, so it keeps its initial figure, yet the announcement still
  // carries all three records.
  EXPECT_EQ(announced["antigravity"]["rate_limit_pct"], 0);

  // The same values again are no change, so no event.
  model.publish(Provider::claude, record_json(Provider::claude, usage), kNoon);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(heard.size(), 1u);
  // The text a late reader asks for is the very text that was announced.
  EXPECT_EQ(model.current_json(), heard[0]);
}

}  // namespace
}  // namespace sorvane
