#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "snapshot/usage_record.h"
#include "sources/codex_logs.h"
#include "sources/codex_rate_limits.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using nlohmann::json;
using std::chrono::seconds;

const Instant kNow = *parse_instant("2025-06-01T12:00:00Z");
const long kNowUnix = kNow.time_since_epoch().count();

std::string token_count(const json& rate_limits, const char* timestamp = "2025-06-01T11:00:00Z") {
  return json{{"timestamp", timestamp},
              {"type", "event_msg"},
              {"payload", {{"type", "token_count"}, {"info", nullptr}, {"rate_limits", rate_limits}}}}
      .dump();
}

TEST(CodexLine, ReadsEveryKnownFormOfRateLimits) {
  // Current: resets_at in Unix seconds.
  auto current = parse_codex_line(token_count(
      {{"primary", {{"used_percent", 12.5}, {"window_minutes", 300}, {"resets_at", kNowUnix + 600}}},
       {"secondary", {{"used_percent", 40}, {"window_minutes", 10080}, {"resets_at", kNowUnix + 86400}}}}));
  ASSERT_TRUE(current);
  ASSERT_EQ(current->windows.size(), 2u);
  EXPECT_EQ(current->windows[0].used_pct, 12.5);
  EXPECT_EQ(current->windows[0].resets_at, kNow + seconds(600));

  // Older: resets_in_seconds, counted from the line's own timestamp.
  auto older = parse_codex_line(token_count(
      {{"primary", {{"used_percent", 30}, {"window_minutes", 299}, {"resets_in_seconds", 7200}}}},
      "2025-06-01T11:00:00.123Z"));
  ASSERT_TRUE(older);
  EXPECT_EQ(older->windows[0].resets_at, kNow + seconds(3600));

  // Earliest: flat fields, no reset time at all.
  auto flat = parse_codex_line(token_count({{"primary_used_percent", 55},
                                            {"secondary_used_percent", 20},
                                            {"primary_window_minutes", 300},
                                            {"secondary_window_minutes", 10080}}));
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->windows.size(), 2u);
  EXPECT_EQ(flat->windows[0].used_pct, 55);
  EXPECT_FALSE(flat->windows[0].resets_at);
}

TEST(CodexLine, IgnoresWhatIsNotARateLimitReading) {
  for (
      const std::string& line : {
          std::string(
              R"({"type":"event_msg","payload":{"type":"agent_message","message":"token_count"}})"),
          token_count(nullptr),
          token_count(json::object()),
          token_count({{"credits", {{"has_credits", true}}}}),  // credits alone are no limits
          std::string(
              R"({"timestamp":"2025-06-01T11:00:00Z","type":"event_msg","payload":{"type":"token_co)"),
          std::string("not json at all token_count"),
      })
    EXPECT_FALSE(parse_codex_line(line)) << line;
}

// One quota as the record lists it: id, label, share, window length.
struct Listed {
  std::string id, label;
  double used_pct;
  std::optional<int> window_minutes;
};

std::vector<Listed> listed(const json& record) {
  std::vector<Listed> out;
  for (const auto& quota : record["quotas"])
    out.push_back({quota["id"], quota["label"], quota["used_pct"],
                   quota["window_minutes"].is_null()
                       ? std::nullopt
                       : std::optional<int>(quota["window_minutes"])});
  return out;
}

void expect_listed(const json& record, const std::vector<Listed>& expected,
                   const std::string& what) {
  const auto quotas = listed(record);
  ASSERT_EQ(quotas.size(), expected.size()) << what << ": " << record["quotas"].dump();
  for (std::size_t i = 0; i < quotas.size(); ++i) {
    EXPECT_EQ(quotas[i].id, expected[i].id) << what << " #" << i;
    EXPECT_EQ(quotas[i].label, expected[i].label) << what << " #" << i;
    EXPECT_EQ(quotas[i].used_pct, expected[i].used_pct) << what << " #" << i;
    EXPECT_EQ(quotas[i].window_minutes, expected[i].window_minutes) << what << " #" << i;
  }
}

TEST(CodexRecord, EveryShapeOfLogAsNamedQuotasAndItsRings) {
  const json five_hour = {
      {"used_percent", 25}, {"window_minutes", 300}, {"resets_at", kNowUnix + 900}};
  const json weekly = {
      {"used_percent", 80}, {"window_minutes", 10080}, {"resets_at", kNowUnix + 86400}};
  struct Case {
    const char* what;
    json rate_limits;
    std::vector<Listed> quotas;
    double ring;                        // rate_limit_pct
    std::optional<double> second_ring;  // rate_limit_pct_secondary; none: the fields are absent
  };
  const Case cases[] = {
      {"5-hour and weekly in their usual slots",
       {{"primary", five_hour}, {"secondary", weekly}},
       {{"five_hour", "5-hour", 25, 300}, {"weekly", "Weekly", 80, 10080}},
       25,
       80},
      {"swapped slots: named by length, not by slot",
       {{"primary", weekly}, {"secondary", five_hour}},
       {{"five_hour", "5-hour", 25, 300}, {"weekly", "Weekly", 80, 10080}},
       25,
       80},
      {"weekly only: the weekly figure is the ring, not 0 %",
       {{"primary", weekly}, {"secondary", nullptr}},
       {{"weekly", "Weekly", 80, 10080}},
       80,
       std::nullopt},
      {"5-hour only",
       {{"primary", five_hour}},
       {{"five_hour", "5-hour", 25, 300}},
       25,
       std::nullopt},
      {"about a week is weekly; other lengths are named by their minutes",
       {{"primary", {{"used_percent", 10}, {"window_minutes", 90}}},
        {"secondary", {{"used_percent", 30}, {"window_minutes", 10100}}}},
       {{"five_hour", "90-min", 10, 90}, {"weekly", "Weekly", 30, 10100}},
       10,
       30},
      {"a monthly window beside a daily one",
       {{"primary", {{"used_percent", 5}, {"window_minutes", 1440}}},
        {"secondary", {{"used_percent", 50}, {"window_minutes", 43200}}}},
       {{"five_hour", "Daily", 5, 1440}, {"window_43200", "30-day", 50, 43200}},
       5,
       50},
      {"without lengths the slots keep their old meaning",
       {{"primary", {{"used_percent", 33}}}, {"secondary", {{"used_percent", 70}}}},
       {{"five_hour", "5-hour", 33, std::nullopt}, {"weekly", "Weekly", 70, std::nullopt}},
       33,
       70},
      {"the old flat form",
       {{"primary_used_percent", 55},
        {"secondary_used_percent", 20},
        {"primary_window_minutes", 300},
        {"secondary_window_minutes", 10080}},
       {{"five_hour", "5-hour", 55, 300}, {"weekly", "Weekly", 20, 10080}},
       55,
       20},
      {"the flat form without lengths",
       {{"primary_used_percent", 55}},
       {{"five_hour", "5-hour", 55, std::nullopt}},
       55,
       std::nullopt},
      {"a limit that names itself keeps its name",
       {{"primary", five_hour},
        {"secondary", weekly},
        {"code_review", {{"used_percent", 12}, {"window_minutes", 10080}}},
        {"extra", {{"limit_id", "gpt_5_pro"}, {"used_percent", 3}}}},
       {{"five_hour", "5-hour", 25, 300},
        {"weekly", "Weekly", 80, 10080},
        {"code_review", "Code review", 12, 10080},
        {"gpt_5_pro", "Gpt 5 pro", 3, std::nullopt}},
       25,
       80},
      {"two windows of one length keep apart",
       {{"primary", five_hour}, {"secondary", {{"used_percent", 9}, {"window_minutes", 240}}}},
       {{"five_hour", "4-hour", 9, 240}, {"five_hour_2", "5-hour", 25, 300}},
       9,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto reading = parse_codex_line(token_count(c.rate_limits));
    ASSERT_TRUE(reading) << c.what;
    const json record = record_json(Provider::codex, codex_usage(*reading, kNow));
    expect_listed(record, c.quotas, c.what);
    EXPECT_EQ(record["rate_limit_pct"], c.ring) << c.what;
    EXPECT_EQ(record.contains("rate_limit_pct_secondary"), c.second_ring.has_value()) << c.what;
    EXPECT_EQ(record.contains("resetsAt_secondary"), c.second_ring.has_value()) << c.what;
    if (c.second_ring) {
      EXPECT_EQ(record["rate_limit_pct_secondary"], *c.second_ring) << c.what;
    }
  }
}

TEST(CodexRecord, RingsCarryTheirQuotasResets) {
  const auto reading = parse_codex_line(token_count(
      {{"primary",
        {{"used_percent", 80}, {"window_minutes", 10080}, {"resets_at", kNowUnix + 86400}}},
       {"secondary",
        {{"used_percent", 25}, {"window_minutes", 300}, {"resets_at", kNowUnix + 900}}}}));
  ASSERT_TRUE(reading);
  const json record = record_json(Provider::codex, codex_usage(*reading, kNow));
  EXPECT_EQ(record["resetsAt"], "2025-06-01T12:15:00Z");
  EXPECT_EQ(record["resetsAt_secondary"], "2025-06-02T12:00:00Z");
  EXPECT_EQ(record["status_secondary"], "NORMAL");
  EXPECT_EQ(record["quotas"][0]["resets_at"], "2025-06-01T12:15:00Z");
  EXPECT_TRUE(record["quotas"][1]["pace"].is_null());
}

TEST(CodexUsage, AWindowWhoseResetHasPassedCountsAsReset) {
  const auto reset = codex_usage(
      *parse_codex_line(token_count(
          {{"primary",
            {{"used_percent", 90}, {"window_minutes", 300}, {"resets_at", kNowUnix - 1}}}})),
      kNow);
  ASSERT_EQ(reset.quotas.size(), 1u);
  EXPECT_EQ(reset.quotas[0].used_pct, 0);
  EXPECT_FALSE(reset.quotas[0].resets_at);

  // Without a reset time: older than the window itself means reset; a window
  // without a length lasts as long as its id says.
  struct Case {
    json rate_limits;
    const char* logged_at;
    double used;
  };
  const Case cases[] = {
      {{{"primary", {{"used_percent", 90}, {"window_minutes", 300}}}}, "2025-06-01T08:00:00Z", 90},
      {{{"primary", {{"used_percent", 90}, {"window_minutes", 300}}}}, "2025-06-01T07:00:00Z", 0},
      {{{"primary", {{"used_percent", 90}}}}, "2025-06-01T07:00:00Z", 0},
      {{{"secondary", {{"used_percent", 90}}}}, "2025-06-01T07:00:00Z", 90},
      {{{"secondary", {{"used_percent", 90}}}}, "2025-05-25T11:00:00Z", 0},
  };
  for (const auto& c : cases) {
    const auto usage =
        codex_usage(*parse_codex_line(token_count(c.rate_limits, c.logged_at)), kNow);
    EXPECT_EQ(usage.quotas.at(0).used_pct, c.used) << c.rate_limits.dump() << " at " << c.logged_at;
  }
}

TEST(CodexUsage, ResetCreditsAndCreditsPassThroughWithTheirTypesChecked) {
  auto with = parse_codex_line(token_count(
      {{"primary", {{"used_percent", 1}, {"window_minutes", 300}}}, {"reset_credits", 2}}));
  ASSERT_TRUE(with);
  EXPECT_EQ(codex_usage(*with, kNow).reset_credits, 2);
  EXPECT_FALSE(record_json(Provider::codex, codex_usage(*with, kNow)).contains("credits"));

  const json window = {{"used_percent", 1}, {"window_minutes", 300}};
  struct Case {
    json line_credits;  // in rate_limits
    json payload_credits;
    json expected;  // null: no credits on the record
  };
  const Case cases[] = {
      {{{"has_credits", true}, {"unlimited", false}, {"balance", "12"}},
       nullptr,
       {{"has_credits", true}, {"unlimited", false}, {"balance", "12"}}},
      {{{"has_credits", "yes"}, {"unlimited", false}, {"balance", 5.5}, {"secret", "x"}},
       nullptr,
       {{"unlimited", false}, {"balance", 5.5}}},
      {nullptr,
       {{"has_credits", false}, {"balance", nullptr}},
       {{"has_credits", false}, {"balance", nullptr}}},
      {{{"balance", json::array()}}, nullptr, nullptr},
      {"lots", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    json limits = {{"primary", window}};
    if (!c.line_credits.is_null()) limits["credits"] = c.line_credits;
    json line = json::parse(token_count(limits));
    if (!c.payload_credits.is_null()) line["payload"]["credits"] = c.payload_credits;
    const auto reading = parse_codex_line(line.dump());
    ASSERT_TRUE(reading) << line.dump();
    const json record = record_json(Provider::codex, codex_usage(*reading, kNow));
    EXPECT_FALSE(reading->reset_credits);
    if (c.expected.is_null()) {
      EXPECT_FALSE(record.contains("credits")) << line.dump();
    } else {
      EXPECT_EQ(record["credits"], c.expected) << line.dump();
    }
  }
}

TEST(CodexLogs, NewestReadingAcrossDayFoldersAndLongFiles) {
  testing::TempDir home;
  const auto sessions = home / "sessions";
  auto reading_line = [](double pct) {
    return token_count({{"primary", {{"used_percent", pct}, {"window_minutes", 300}}}});
  };
  // An older day folder, and a session started yesterday that is still written today.
  testing::write_file(sessions / "2025" / "05" / "28" / "rollout-2025-05-28T09-00-00-a.jsonl",
                      reading_line(5) + "\n");
  const auto yesterday = sessions / "2025" / "05" / "31" / "rollout-2025-05-31T23-00-00-b.jsonl";
  std::string long_log = reading_line(10) + "\n" + reading_line(20) + "\n";
  const std::string filler =
      json{{"type", "response_item"}, {"payload", {{"text", std::string(300000, 'x')}}}}.dump();
  for (int i = 0; i < 3; ++i) long_log += filler + "\n";  // the reading is far from the end
  long_log += R"({"timestamp":"2025-06-01T11:00:00Z","type":"event_msg","payload":{"type":"token_co)";
  testing::write_file(yesterday, long_log);
  const auto today = sessions / "2025" / "06" / "01" / "rollout-2025-06-01T08-00-00-c.jsonl";
  testing::write_file(today, reading_line(30) + "\n");
  testing::write_file(sessions / "2025" / "06" / "01" / "notes.txt", reading_line(99));
  std::filesystem::last_write_time(today, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

  const auto files = recent_rollout_files(sessions);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.front().path, yesterday);
  const auto newest = newest_reading(files);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->windows[0].used_pct, 20);

  // Only the newest few day folders are walked.
  EXPECT_EQ(recent_rollout_files(sessions, 1).size(), 1u);
  EXPECT_TRUE(recent_rollout_files(home / "missing").empty());
}

}  // namespace
}  // namespace sorvane
