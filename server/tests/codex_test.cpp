#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collectors/codex_logs.h"
#include "collectors/codex_rate_limits.h"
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
  for (const std::string& line : {
           std::string(R"({"type":"event_msg","payload":{"type":"agent_message","message":"token_count"}})"),
           token_count(nullptr),
           token_count(json::object()),
           std::string(R"({"timestamp":"2025-06-01T11:00:00Z","type":"event_msg","payload":{"type":"token_co)"),
           std::string("not json at all token_count"),
       })
    EXPECT_FALSE(parse_codex_line(line)) << line;
}

TEST(CodexUsage, TheFiveHourWindowIsFoundByItsLengthNotItsSlot) {
  CodexReading swapped;
  swapped.windows = {{80, 10080, kNow + seconds(86400)}, {25, 300, kNow + seconds(900)}};
  const ProviderUsage usage = codex_usage(swapped, kNow);
  EXPECT_EQ(usage.primary.used_pct, 25);
  EXPECT_EQ(usage.primary.resets_at, kNow + seconds(900));
  EXPECT_FALSE(usage.reset_credits);

  CodexReading weekly_only;
  weekly_only.windows = {{80, 10080, kNow + seconds(86400)}};
  EXPECT_EQ(codex_usage(weekly_only, kNow).primary.used_pct, 0);

  CodexReading no_lengths;  // slots are all there is
  no_lengths.windows = {{33, std::nullopt, std::nullopt}, {70, std::nullopt, std::nullopt}};
  no_lengths.observed_at = kNow - seconds(60);
  EXPECT_EQ(codex_usage(no_lengths, kNow).primary.used_pct, 33);
}

TEST(CodexUsage, AWindowWhoseResetHasPassedCountsAsReset) {
  CodexReading reading;
  reading.windows = {{90, 300, kNow - seconds(1)}};
  const ProviderUsage reset = codex_usage(reading, kNow);
  EXPECT_EQ(reset.primary.used_pct, 0);
  EXPECT_FALSE(reset.primary.resets_at);

  // Without a reset time: older than the window itself means reset.
  CodexReading flat;
  flat.windows = {{90, 300, std::nullopt}};
  flat.observed_at = kNow - seconds(4 * 3600);
  EXPECT_EQ(codex_usage(flat, kNow).primary.used_pct, 90);
  flat.observed_at = kNow - seconds(5 * 3600);
  EXPECT_EQ(codex_usage(flat, kNow).primary.used_pct, 0);
}

TEST(CodexUsage, ResetCreditsOnlyWhenACountIsThere) {
  auto with = parse_codex_line(token_count(
      {{"primary", {{"used_percent", 1}, {"window_minutes", 300}}}, {"reset_credits", 2}}));
  ASSERT_TRUE(with);
  EXPECT_EQ(codex_usage(*with, kNow).reset_credits, 2);
  auto balance_only = parse_codex_line(token_count(
      {{"primary", {{"used_percent", 1}, {"window_minutes", 300}}},
       {"credits", {{"has_credits", true}, {"unlimited", false}, {"balance", "12"}}}}));
  ASSERT_TRUE(balance_only);
  EXPECT_FALSE(codex_usage(*balance_only, kNow).reset_credits);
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
