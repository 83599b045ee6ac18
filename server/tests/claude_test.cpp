#include <gtest/gtest.h>

#include "collectors/claude_credentials.h"
#include "collectors/claude_usage.h"
#include "collectors/poll_schedule.h"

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

TEST(ClaudeUsage, FiveHourAndSevenDayWindows) {
  const auto answer = nlohmann::json::parse(R"({
    "five_hour": {"utilization": 37.0, "resets_at": "2025-06-01T14:59:59.943648+00:00"},
    "seven_day": {"utilization": 81.5, "resets_at": "2025-06-05T10:00:00+00:00"},
    "seven_day_opus": {"utilization": 0.0, "resets_at": null}
  })");
  auto usage = parse_claude_usage(answer);
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->primary.used_pct, 37);
  EXPECT_EQ(usage->primary.resets_at, *parse_instant("2025-06-01T14:59:59Z"));
  EXPECT_EQ(usage->secondary.used_pct, 81.5);

  // A past reset counts as reset; a window the answer leaves null is unused.
  const auto stale = parse_claude_usage(nlohmann::json::parse(R"({
    "five_hour": {"utilization": 90, "resets_at": "2025-06-01T11:00:00Z"}, "seven_day": null})"));
  ASSERT_TRUE(stale);
  const ProviderUsage settled = settle_usage(*stale, kNow);
  EXPECT_EQ(settled.primary.used_pct, 0);
  EXPECT_FALSE(settled.primary.resets_at);
  EXPECT_EQ(settled.secondary.used_pct, 0);

  EXPECT_FALSE(parse_claude_usage(nlohmann::json::parse(R"({"error": "x"})")));
  EXPECT_FALSE(parse_claude_usage(nlohmann::json::parse("[]")));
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
