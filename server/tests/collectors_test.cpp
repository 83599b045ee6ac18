// The real collectors end to end: fake homes, a fake usage endpoint and a fake
// language server, all on this machine; the server under test is the real binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "collectors/language_server_process.h"
#include "support/fake_http.h"
#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using SystemClock = std::chrono::system_clock;

std::string iso(SystemClock::time_point at) {
  const std::time_t seconds = SystemClock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

long long unix_seconds(SystemClock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

bool real_antigravity_running() { return find_language_server("/proc", ::getuid()).has_value(); }

// Reads events until one satisfies `wanted`; the last snapshot seen otherwise.
json wait_for(EventStream& stream, const std::function<bool(const json&)>& wanted,
              std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  json last;
  while (std::chrono::steady_clock::now() < deadline) {
    auto data = stream.next_data(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    if (!data) break;
    last = json::parse(*data);
    if (wanted(last)) return last;
  }
  return last;
}

// A user's folders, all inside one temporary folder.
struct FakeHome {
  TempDir dir;
  std::filesystem::path codex_home() const { return dir / ".codex"; }
  std::filesystem::path claude_dir() const { return dir / ".claude"; }
  Environment env() const {
    return {{"HOME", dir.path().string()},
            {"CODEX_HOME", codex_home().string()},
            {"CLAUDE_CONFIG_DIR", claude_dir().string()},
            {"XDG_STATE_HOME", (dir / "state").string()}};
  }
  std::filesystem::path today_log() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y/%m/%d", &local);
    return codex_home() / "sessions" / day / "rollout-2025-06-01T08-00-00-0197.jsonl";
  }
  void write_claude_login(const std::string& token, SystemClock::time_point expires) const {
    write_file(claude_dir() / ".credentials.json",
               json{{"claudeAiOauth",
                     {{"accessToken", token},
                      {"refreshToken", "refresh-must-stay-here"},
                      {"expiresAt", unix_seconds(expires) * 1000}}}}
                   .dump());
  }
};

std::string codex_line(double pct, SystemClock::time_point resets) {
  return json{{"timestamp", iso(SystemClock::now())},
              {"type", "event_msg"},
              {"payload",
               {{"type", "token_count"},
                {"rate_limits",
                 {{"primary", {{"used_percent", 3}, {"window_minutes", 10080}, {"resets_at", unix_seconds(resets) + 86400}}},
                  {"secondary", {{"used_percent", pct}, {"window_minutes", 300}, {"resets_at", unix_seconds(resets)}}}}}}}}
             .dump() +
         "\n";
}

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

json claude_answer() {
  return {
      {"five_hour", {{"utilization", 37.0}, {"resets_at", iso(SystemClock::now() + 3h)}}},
      {"seven_day", {{"utilization", 81.5}, {"resets_at", iso(SystemClock::now() + 100h)}}},
      {"seven_day_opus", {{"utilization", 12.0}, {"resets_at", iso(SystemClock::now() + 100h)}}},
      {"seven_day_sonnet", nullptr},
      {"extra_usage",
       {{"is_enabled", false}, {"monthly_limit", nullptr}, {"used_credits", nullptr}}}};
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

class FakeLanguageServer {
 public:
  explicit FakeLanguageServer(const TempDir& dir, const json& answer)
      : answer_file_(dir / "user-status.json") {
    write_file(answer_file_, answer.dump());
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{FAKE_LANGUAGE_SERVER, "--enable_lsp", "--csrf_token", "csrf-secret-1",
                                 "--app_data_dir", "antigravity", "--answer", answer_file_.string()},
        Environment{}, dir / "fake-ls.stderr");
    if (!process_->read_line(5s)) throw std::runtime_error("fake language server did not start");
  }
  void stop() { process_.reset(); }

 private:
  std::filesystem::path answer_file_;
  std::unique_ptr<ChildProcess> process_;
};

// Far-off resets on purpose: the alarm that re-shows a window at its reset
// must cope with them (it once overflowed and spun).
json user_status() {
  return json::parse(R"json({"userStatus": {
    "planStatus": {"availablePromptCredits": 640},
    "cascadeModelConfigData": {"clientModelConfigs": [
      {"label": "Claude Sonnet 4.5", "quotaInfo": {"remainingFraction": 0.75, "resetTime": "2999-01-01T00:00:00Z"}},
      {"label": "Gemini 3 Pro (High)", "quotaInfo": {"remainingFraction": 0.2, "resetTime": "2999-01-02T00:00:00Z"}}
    ]}}})json");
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
