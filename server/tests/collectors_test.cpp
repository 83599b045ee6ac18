// The real collectors end to end: fake homes, a fake usage endpoint and a fake
// language server, all on this machine; the server under test is the real binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/fake_home.h"
#include "support/fake_http.h"
#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;

TEST(CodexCollector, ShowsTheNewestLoggedLimitsAndFollowsTheLog) {
  FakeHome home;
  const auto resets = SystemClock::now() + 2h;
  write_file(home.today_log(), codex_line(42, resets));
  ServerFixture server({{"sources", {{{"type", "codex"}, {"poll_seconds", 0.2}}}}}, home.env());
  EventStream stream(server.port());
  const json first = wait_for(stream, [](const json& s) { return s["codex"]["rate_limit_pct"] == 42; });
  EXPECT_EQ(first["codex"]["rate_limit_pct"], 42);  // the 5-hour window, though in the second slot
  EXPECT_EQ(first["codex"]["resetsAt"], iso(resets));
  EXPECT_TRUE(first["codex"]["reset_credits"].is_null());

  EXPECT_EQ(first["codex"]["rate_limit_pct_secondary"], 3);  // the weekly window beside it
  ASSERT_EQ(first["codex"]["quotas"].size(), 2u);
  EXPECT_EQ(first["codex"]["quotas"][0]["id"], "five_hour");
  EXPECT_EQ(first["codex"]["quotas"][1]["id"], "weekly");

  std::ofstream(home.today_log(), std::ios::app) << codex_line(57, resets);
  const json next = wait_for(stream, [](const json& s) { return s["codex"]["rate_limit_pct"] == 57; });
  EXPECT_EQ(next["codex"]["rate_limit_pct"], 57);
  EXPECT_EQ(next["codex"]["available"], true);
  EXPECT_EQ(next["codex"]["stale"], false);

  // An account whose only window is weekly shows that window, not an empty 5-hour one.
  std::ofstream(home.today_log(), std::ios::app)
      << json{{"timestamp", iso(SystemClock::now())},
              {"type", "event_msg"},
              {"payload",
               {{"type", "token_count"},
                {"rate_limits",
                 {{"primary",
                   {{"used_percent", 64},
                    {"window_minutes", 10080},
                    {"resets_at", unix_seconds(resets)}}},
                  {"secondary", nullptr}}}}}}
             .dump()
      << "\n";
  const json weekly =
      wait_for(stream, [](const json& s) { return s["codex"]["rate_limit_pct"] == 64; });
  EXPECT_EQ(weekly["codex"]["rate_limit_pct"], 64);
  EXPECT_EQ(weekly["codex"]["resetsAt"], iso(resets));
  EXPECT_FALSE(weekly["codex"].contains("rate_limit_pct_secondary"));
  ASSERT_EQ(weekly["codex"]["quotas"].size(), 1u);
  EXPECT_EQ(weekly["codex"]["quotas"][0]["id"], "weekly");
}

TEST(CodexCollector, WithoutLogsThereIsNoDataAndLogsThatStopBeingReadTurnStale) {
  FakeHome home;
  {
    ServerFixture server({{"sources", {{{"type", "codex"}, {"poll_seconds", 0.2}}}}}, home.env());
    EventStream stream(server.port());
    // The first scan of the logs runs off the main loop: "starting" may come before its answer.
    const json first = wait_for(stream, [](const json& s) { return s["codex"]["reason"] != "starting"; });
    EXPECT_EQ(first["codex"]["available"], false);
    EXPECT_EQ(first["codex"]["reason"], "open Codex");
    EXPECT_EQ(first["claude"]["reason"], "no source");
  }
  write_file(home.today_log(), codex_line(42, SystemClock::now() + 2h));
  ServerFixture server({{"sources", {{{"type", "codex"}, {"poll_seconds", 0.2}}}}}, home.env());
  EventStream stream(server.port());
  const json fresh = wait_for(stream, [](const json& s) { return s["codex"]["rate_limit_pct"] == 42; });
  ASSERT_FALSE(fresh.is_null()) << server.server().log_text();
  EXPECT_EQ(fresh["codex"]["stale"], false);
  EXPECT_NE(fresh["codex"]["updated_at"], "");
  // Quiet polls keep it fresh; a folder that can no longer be read does not.
  EXPECT_FALSE(stream.next_data(1500ms));
  std::filesystem::remove_all(home.codex_home());
  const json stale = wait_for(stream, [](const json& s) { return s["codex"]["stale"] == true; });
  ASSERT_FALSE(stale.is_null()) << server.server().log_text();
  EXPECT_EQ(stale["codex"]["stale"], true);
  EXPECT_EQ(stale["codex"]["rate_limit_pct"], 42);
  EXPECT_EQ(stale["codex"]["available"], true);
}

TEST(ClaudeCollector, AsksTheUsageEndpointWithTheCliLoginAndNeverLeaksIt) {
  FakeHome home;
  const std::string token = "sk-ant-oat01-test-secret-token";
  home.write_claude_login(token, SystemClock::now() + 1h);
  const auto credentials = home.claude_dir() / ".credentials.json";
  const std::string credentials_before = read_file(credentials);
  const auto modified_before = std::filesystem::last_write_time(credentials);
  const json answer = claude_answer();
  FakeHttpEndpoint endpoint([&](const RecordedRequest&) {
    return CannedResponse{200, {{"Content-Type", "application/json"}}, answer.dump()};
  });
  ServerFixture server({{"sources", {{{"type", "claude"}, {"api_base", "http://127.0.0.1:" + std::to_string(endpoint.port())}}}}},
                       home.env());
  EventStream stream(server.port());
  const json snapshot = wait_for(stream, [](const json& s) { return s["claude"]["rate_limit_pct"] == 37; });
  EXPECT_EQ(snapshot["claude"]["rate_limit_pct"], 37);
  EXPECT_EQ(snapshot["claude"]["resetsAt"], answer["five_hour"]["resets_at"]);
  EXPECT_EQ(snapshot["claude"]["rate_limit_pct_secondary"], 81.5);
  EXPECT_EQ(snapshot["claude"]["resetsAt_secondary"], answer["seven_day"]["resets_at"]);
  ASSERT_EQ(snapshot["claude"]["quotas"].size(), 3u);
  EXPECT_EQ(snapshot["claude"]["quotas"][2]["id"], "seven_day_opus");
  EXPECT_EQ(snapshot["claude"]["quotas"][2]["label"], "Weekly · Opus");

  const auto requests = endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/oauth/usage");
  EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer " + token);
  EXPECT_EQ(requests[0].headers.at("anthropic-beta"), "oauth-2025-04-20");

  // Read, never written; never in the logs.
  EXPECT_EQ(read_file(credentials), credentials_before);
  EXPECT_EQ(std::filesystem::last_write_time(credentials), modified_before);
  EXPECT_EQ(server.server().log_text().find(token), std::string::npos);
  EXPECT_EQ(read_file(home.dir / "state" / "sorvane" / "server.log").find(token), std::string::npos);
}

TEST(ClaudeCollector, RefusalsAndErrorsAreNotRetriedAtOnceAndShowNoFigures) {
  struct Case {
    CannedResponse response;
    const char* logged;
    const char* reason;
  };
  const Case cases[] = {
      {{429, {{"Retry-After", "3600"}}, "slow down"}, "HTTP 429", "rate limited"},
      {{401, {}, "{\"error\":\"token expired\"}"}, "refused the login (HTTP 401)", "sign in to Claude"},
      {{500, {}, "oops"}, "answered HTTP 500", "Claude error"},
      {{200, {}, "<html>"}, "unexpected answer", "unexpected answer"},
  };
  for (const auto& [response, logged, reason] : cases) {
    FakeHome home;
    home.write_claude_login("sk-ant-oat01-x", SystemClock::now() + 1h);
    FakeHttpEndpoint endpoint([&](const RecordedRequest&) { return response; });
    ServerFixture server({{"sources", {{{"type", "claude"}, {"api_base", "http://127.0.0.1:" + std::to_string(endpoint.port())}}}}},
                         home.env());
    EventStream stream(server.port());
    const json first = wait_for(stream, [&](const json& s) { return s["claude"]["reason"] == reason; });
    EXPECT_FALSE(stream.next_data(1500ms)) << logged;  // nothing to show, nothing changes
    EXPECT_EQ(first["claude"]["available"], false) << logged;
    EXPECT_EQ(first["claude"]["reason"], reason);
    EXPECT_EQ(endpoint.requests().size(), 1u) << logged;
    EXPECT_NE(server.server().log_text().find(logged), std::string::npos) << server.server().log_text();
  }
}

TEST(ClaudeCollector, WithoutAUsableLoginNothingIsSent) {
  const std::pair<bool, const char*> cases[] = {{false, "no Claude Code login"}, {true, "has expired"}};
  for (const auto& [write_expired, logged] : cases) {
    FakeHome home;
    if (write_expired) home.write_claude_login("sk-ant-oat01-old", SystemClock::now() - 1min);
    FakeHttpEndpoint endpoint([](const RecordedRequest&) { return CannedResponse{}; });
    ServerFixture server({{"sources", {{{"type", "claude"}, {"api_base", "http://127.0.0.1:" + std::to_string(endpoint.port())}}}}},
                         home.env());
    EventStream stream(server.port());
    const auto first = stream.next_data(2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(json::parse(*first)["claude"]["reason"], "sign in to Claude");
    EXPECT_FALSE(stream.next_data(700ms));
    EXPECT_TRUE(endpoint.requests().empty()) << logged;
    EXPECT_NE(server.server().log_text().find(logged), std::string::npos) << server.server().log_text();
  }
}

TEST(AntigravityCollector, ReadsTheRunningLanguageServerAndGoesOfflineWithIt) {
  if (real_antigravity_running()) GTEST_SKIP() << "a real Antigravity is running on this machine";
  FakeHome home;
  FakeLanguageServer language_server(home.dir, user_status());
  ServerFixture server({{"sources", {{{"type", "antigravity"}, {"poll_seconds", 1}}}}}, home.env());
  EventStream stream(server.port());
  const json online = wait_for(stream, [](const json& s) { return s["antigravity"].value("available", false); });
  EXPECT_EQ(online["antigravity"]["available"], true) << server.server().log_text();
  EXPECT_EQ(online["antigravity"]["rate_limit_pct"], 25);            // Claude pool
  EXPECT_EQ(online["antigravity"]["rate_limit_pct_secondary"], 80);  // Gemini pool
  EXPECT_EQ(online["antigravity"]["resetsAt_secondary"], "2999-01-02T00:00:00Z");
  ASSERT_EQ(online["antigravity"]["quotas"].size(), 2u);
  EXPECT_EQ(online["antigravity"]["quotas"][0]["id"], "gemini");
  EXPECT_EQ(online["antigravity"]["quotas"][0]["used_pct"], 80);
  EXPECT_EQ(online["antigravity"]["quotas"][1]["id"], "claude");

  language_server.stop();
  const json offline = wait_for(stream, [](const json& s) { return s["antigravity"]["available"] == false; });
  EXPECT_EQ(offline["antigravity"]["available"], false);
  EXPECT_EQ(offline["antigravity"]["rate_limit_pct"], 25);  // the last figures stay
  EXPECT_EQ(offline["antigravity"]["reason"], "open Antigravity");
  EXPECT_NE(server.server().log_text().find("antigravity: not running"), std::string::npos);
  EXPECT_EQ(server.server().log_text().find("csrf-secret-1"), std::string::npos);
}

TEST(Collectors, EachFailsOnItsOwn) {
  if (real_antigravity_running()) GTEST_SKIP() << "a real Antigravity is running on this machine";
  FakeHome home;
  write_file(home.today_log(), codex_line(12, SystemClock::now() + 1h));
  home.write_claude_login("sk-ant-oat01-y", SystemClock::now() + 1h);
  ServerFixture server({{"sources",
                         {{{"type", "codex"}},
                          {{"type", "claude"}, {"api_base", "http://127.0.0.1:1"}},  // nothing listens there
                          {{"type", "antigravity"}}}}},
                       home.env());
  EventStream stream(server.port());
  // The logs are read off the main loop: their figure may follow the first snapshot.
  const json snapshot = wait_for(stream, [](const json& s) { return s["codex"]["rate_limit_pct"] == 12; });
  EXPECT_EQ(snapshot["codex"]["rate_limit_pct"], 12);
  EXPECT_EQ(snapshot["antigravity"]["available"], false);
  EXPECT_EQ(snapshot["codex"]["available"], true);
  EXPECT_EQ(snapshot["antigravity"]["reason"], "open Antigravity");
  const auto unreachable = [](const json& s) { return s["claude"]["reason"] == "Claude unreachable"; };
  const json claude = unreachable(snapshot) ? snapshot : wait_for(stream, unreachable);
  EXPECT_EQ(claude["claude"]["available"], false);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(server.server().log_text().find("claude: usage endpoint unreachable"), std::string::npos)
      << server.server().log_text();
}

TEST(Probe, ExitsZeroWhenAnySourceHasData) {
  if (real_antigravity_running()) GTEST_SKIP() << "a real Antigravity is running on this machine";
  const json real = {{"sources", {{{"type", "codex"}}, {{"type", "claude"}}, {{"type", "antigravity"}}}}};
  auto probe = [&](const FakeHome& home) {
    write_file(home.dir / "real.json", real.dump());
    return run_binary({server_binary(), "--probe", (home.dir / "real.json").string()}, home.env(), 5s);
  };
  {
    FakeHome empty;
    const auto result = probe(empty);
    EXPECT_EQ(result.exit_code, 1) << result.out;
    EXPECT_NE(result.out.find("codex: none"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("antigravity: none (not running)"), std::string::npos) << result.out;
  }
  {
    FakeHome codex;
    write_file(codex.today_log(), codex_line(5, SystemClock::now() + 1h));
    const auto result = probe(codex);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.out.find("codex: data"), std::string::npos) << result.out;
  }
  {
    FakeHome claude;
    claude.write_claude_login("sk-ant-oat01-z", SystemClock::now() + 1h);
    const auto result = probe(claude);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.find("sk-ant"), std::string::npos);
  }
  {
    FakeHome antigravity;
    FakeLanguageServer language_server(antigravity.dir, user_status());
    EXPECT_EQ(probe(antigravity).exit_code, 0);
  }
}

}  // namespace
}  // namespace sorvane::testing
