#include <gtest/gtest.h>

#include "sources/claude_credentials.h"
#include "sources/claude_usage.h"
#include "sources/poll_schedule.h"

namespace sorvane {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

const Instant kNow = *parse_instant("2025-06-01T12:00:00Z");
const long long kNowMs = kNow.time_since_epoch().count() * 1000LL;

TEST(ClaudeCredentials, TheTokenOrWhyThereIsNone) {
  const std::string valid = R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-abc", "refreshToken": "r",
                                 "expiresAt": )" + std::to_string(kNowMs + 60000) + "}}";
  auto token = parse_claude_credentials(valid, kNow);
  ASSERT_TRUE(std::holds_alternative<ClaudeToken>(token));
  EXPECT_EQ(std::get<ClaudeToken>(token).access_token.reveal(), "sk-ant-oat01-abc");
  EXPECT_EQ(std::get<ClaudeToken>(token).expires_at, kNow + seconds(60));

  const std::pair<std::string, CredentialProblem> problems[] = {
      {"{", CredentialProblem::unreadable},
      {"{}", CredentialProblem::no_token},
      {R"({"claudeAiOauth": {"accessToken": ""}})", CredentialProblem::no_token},
      {R"({"claudeAiOauth": {"accessToken": "t", "expiresAt": )" + std::to_string(kNowMs) + "}}",
       CredentialProblem::expired},
  };
  for (const auto& [text, problem] : problems) {
    auto parsed = parse_claude_credentials(text, kNow);
    ASSERT_TRUE(std::holds_alternative<CredentialProblem>(parsed)) << text;
    EXPECT_EQ(std::get<CredentialProblem>(parsed), problem) << text;
  }
  EXPECT_EQ(std::get<CredentialProblem>(read_claude_credentials("/nonexistent/.credentials.json", kNow)),
            CredentialProblem::missing);
  // No problem text repeats the token.
  for (auto problem : {CredentialProblem::missing, CredentialProblem::unreadable,
                       CredentialProblem::no_token, CredentialProblem::expired})
    EXPECT_EQ(describe(problem).find("sk-ant"), std::string_view::npos);
}

struct ClaudeCase {
  const char* what;
  const char* answer;
  std::vector<std::string> ids;  // in display order
  std::vector<std::string> labels;
  double ring;                // rate_limit_pct
  double second_ring;         // rate_limit_pct_secondary (always there for Claude)
  const char* second_resets;  // resetsAt_secondary
};

TEST(ClaudeUsage, EveryBucketAsANamedQuotaAndTheRingsFromFiveHourAndSevenDay) {
  const ClaudeCase cases[] = {
      {"five hours and a week",
       R"({"five_hour": {"utilization": 37.0, "resets_at": "2025-06-01T14:59:59.943648+00:00"},
           "seven_day": {"utilization": 81.5, "resets_at": "2025-06-05T10:00:00+00:00"}})",
       {"five_hour", "seven_day"},
       {"5-hour", "Weekly"},
       37,
       81.5,
       "2025-06-05T10:00:00Z"},
      {"per-model buckets in the answer's order, null ones left out, extra usage last",
       R"({"extra_usage": {"is_enabled": true, "monthly_limit": 5000, "used_credits": 1250, "utilization": null},
           "seven_day_sonnet": {"utilization": 12, "resets_at": "2025-06-05T10:00:00Z"},
           "five_hour": {"utilization": 37.0, "resets_at": "2025-06-01T14:59:59Z"},
           "seven_day_opus": {"utilization": 0.0, "resets_at": null},
           "seven_day_oauth_apps": null,
           "seven_day_haiku": {"utilization": 4},
           "iguana_necktie": {"utilization": 1},
           "seven_day": {"utilization": 81.5, "resets_at": "2025-06-05T10:00:00Z"}})",
       {"five_hour", "seven_day", "seven_day_sonnet", "seven_day_opus", "seven_day_haiku",
        "iguana_necktie", "extra_usage"},
       {"5-hour", "Weekly", "Weekly · Sonnet", "Weekly · Opus", "Weekly · Haiku", "Iguana necktie",
        "Extra usage"},
       37,
       81.5,
       "2025-06-05T10:00:00Z"},
      {"extra usage off is not listed",
       R"({"five_hour": {"utilization": 10}, "seven_day": {"utilization": 20},
           "extra_usage": {"is_enabled": false, "monthly_limit": 5000, "used_credits": 100, "utilization": 2}})",
       {"five_hour", "seven_day"},
       {"5-hour", "Weekly"},
       10,
       20,
       ""},
      {"extra usage without any figure is not listed",
       R"({"five_hour": {"utilization": 10}, "seven_day": {"utilization": 20},
           "extra_usage": {"is_enabled": true, "monthly_limit": 0, "used_credits": 100}})",
       {"five_hour", "seven_day"},
       {"5-hour", "Weekly"},
       10,
       20,
       ""},
      {"a 7-day-only account: the weekly figure is the ring, and its _secondary twin",
       R"({"five_hour": null, "seven_day": {"utilization": 64, "resets_at": "2025-06-05T10:00:00Z"},
           "seven_day_opus": {"utilization": 90}})",
       {"seven_day", "seven_day_opus"},
       {"Weekly", "Weekly · Opus"},
       64,
       64,
       "2025-06-05T10:00:00Z"},
      {"a 5-hour-only answer: nothing weekly to show",
       R"({"five_hour": {"utilization": 15}, "seven_day": null})",
       {"five_hour"},
       {"5-hour"},
       15,
       0,
       ""},
      {"per-model buckets never become rings",
       R"({"seven_day_opus": {"utilization": 90}})",
       {"seven_day_opus"},
       {"Weekly · Opus"},
       0,
       0,
       ""},
  };
  for (const auto& c : cases) {
    const auto usage = parse_claude_usage(nlohmann::ordered_json::parse(c.answer));
    ASSERT_TRUE(usage) << c.what;
    const auto record = record_json(Provider::claude, *usage);
    std::vector<std::string> ids, labels;
    for (const auto& quota : record["quotas"]) {
      ids.push_back(quota["id"]);
      labels.push_back(quota["label"]);
    }
    EXPECT_EQ(ids, c.ids) << c.what;
    EXPECT_EQ(labels, c.labels) << c.what;
    EXPECT_EQ(record["rate_limit_pct"], c.ring) << c.what;
    EXPECT_EQ(record["rate_limit_pct_secondary"], c.second_ring) << c.what;
    EXPECT_EQ(record["resetsAt_secondary"], c.second_resets) << c.what;
  }
}

TEST(ClaudeUsage, WindowLengthsResetsAndExtraUsageShares) {
  const auto usage = parse_claude_usage(nlohmann::ordered_json::parse(R"({
    "five_hour": {"utilization": 37.0, "resets_at": "2025-06-01T14:59:59.943648+00:00"},
    "seven_day_sonnet": {"utilization": 12},
    "extra_usage": {"is_enabled": true, "monthly_limit": 5000, "used_credits": 1250, "resets_at": "2025-07-01T00:00:00Z"}
  })"));
  ASSERT_TRUE(usage);
  ASSERT_EQ(usage->quotas.size(), 3u);
  EXPECT_EQ(usage->quotas[0].window_minutes, 300);
  EXPECT_EQ(usage->quotas[0].resets_at, *parse_instant("2025-06-01T14:59:59Z"));
  EXPECT_EQ(usage->quotas[1].window_minutes, 10080);
  EXPECT_EQ(usage->quotas[2].window_minutes, std::nullopt);
  EXPECT_EQ(usage->quotas[2].used_pct, 25);  // used credits of the monthly limit
  EXPECT_EQ(usage->quotas[2].resets_at, *parse_instant("2025-07-01T00:00:00Z"));
  const auto by_utilization = parse_claude_usage(nlohmann::ordered_json::parse(
      R"({"extra_usage": {"is_enabled": true, "monthly_limit": 5000, "used_credits": 1250, "utilization": 40}})"));
  ASSERT_TRUE(by_utilization);
  EXPECT_EQ(by_utilization->quotas.at(0).used_pct, 40);

  // A past reset counts as reset.
  const auto stale = parse_claude_usage(nlohmann::ordered_json::parse(R"({
    "five_hour": {"utilization": 90, "resets_at": "2025-06-01T11:00:00Z"}, "seven_day": null})"));
  ASSERT_TRUE(stale);
  const ProviderUsage settled = settle_usage(*stale, kNow);
  EXPECT_EQ(settled.quotas.at(0).used_pct, 0);
  EXPECT_FALSE(settled.quotas.at(0).resets_at);

  for (const char* nothing :
       {R"({"error": "x"})", "[]", R"({"five_hour": null, "seven_day": null})",
        R"({"extra_usage": {"is_enabled": false, "utilization": 3}})"})
    EXPECT_FALSE(parse_claude_usage(nlohmann::ordered_json::parse(nothing))) << nothing;
}

TEST(PollSchedule, BacksOffAndHonoursRetryAfter) {
  const seconds base(60);
  struct Case {
    PollOutcome outcome;
    std::optional<seconds> retry_after;
    int failures;
    seconds expected;
  };
  const Case cases[] = {
      {PollOutcome::ok, std::nullopt, 0, seconds(60)},
      {PollOutcome::no_token, std::nullopt, 0, seconds(60)},
      {PollOutcome::rejected, std::nullopt, 0, seconds(60)},
      {PollOutcome::failed, std::nullopt, 1, seconds(60)},
      {PollOutcome::failed, std::nullopt, 2, seconds(120)},
      {PollOutcome::failed, std::nullopt, 4, seconds(480)},
      {PollOutcome::failed, std::nullopt, 40, minutes(30)},
      {PollOutcome::rate_limited, std::nullopt, 1, seconds(120)},
      {PollOutcome::rate_limited, std::nullopt, 3, seconds(480)},
      {PollOutcome::rate_limited, seconds(900), 1, seconds(900)},
      {PollOutcome::rate_limited, seconds(5), 1, seconds(60)},  // never faster than the base
      {PollOutcome::rate_limited, seconds(10 * 86400), 1, minutes(24 * 60)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next_poll_delay(c.outcome, c.retry_after, c.failures, base), c.expected)
        << static_cast<int>(c.outcome) << " after " << c.failures;
}

TEST(PollSchedule, RetryAfterAsSecondsOrDate) {
  EXPECT_EQ(parse_retry_after("120", kNow), seconds(120));
  EXPECT_EQ(parse_retry_after(" 0 ", kNow), seconds(0));
  EXPECT_EQ(parse_retry_after("Sun, 01 Jun 2025 12:10:00 GMT", kNow), seconds(600));
  EXPECT_EQ(parse_retry_after("Sun, 01 Jun 2025 11:10:00 GMT", kNow), seconds(0));
  for (const char* bad : {"", "-5", "soon", "Sun, 01 Foo 2025 12:10:00 GMT", "12.5"})
    EXPECT_EQ(parse_retry_after(bad, kNow), std::nullopt) << bad;
}

}  // namespace
}  // namespace sorvane
