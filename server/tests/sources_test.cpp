// "On this machine": what /api/sources says of each provider's source, from
// fixture homes, against the real binary on loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "support/fake_home.h"
#include "support/fake_http.h"
#include "support/http_client.h"
#include "support/page_endpoint_rules.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;

json sources_of(std::uint16_t port) {
  const auto response = http_request(port, "GET", "/api/sources");
  if (response.status != 200) return nullptr;
  return json::parse(response.body, nullptr, false);
}

// The entry of one provider once its state is `state` (the last one seen otherwise).
json entry_when(std::uint16_t port, std::string_view provider, std::string_view state,
                std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  json entry;
  while (true) {
    const json answer = sources_of(port);
    if (answer.is_object())
      for (const json& each : answer["sources"])
        if (each["provider"] == provider) entry = each;
    if (entry.is_object() && entry["state"] == state) return entry;
    if (std::chrono::steady_clock::now() >= deadline) return entry;
    std::this_thread::sleep_for(50ms);
  }
}

std::string api_base(const FakeHttpEndpoint& endpoint) {
  return "http://127.0.0.1:" + std::to_string(endpoint.port());
}

TEST(SourcesEndpoint, CodexLogsFolderWithAndWithoutAReading) {
  struct Case {
    const char* what;
    std::function<void(const FakeHome&)> arrange;
    const char* state;
    bool ok;
  };
  const Case cases[] = {
      {"no folder", [](const FakeHome&) {}, "Folder not found", false},
      {"an empty folder",
       [](const FakeHome& home) {
         std::filesystem::create_directories(home.codex_home() / "sessions");
       },
       "No reading found yet", false},
      {"a reading",
       [](const FakeHome& home) {
         write_file(home.today_log(), codex_line(42, SystemClock::now() + 2h));
       },
       "Reading found just now", true},
  };
  for (const auto& c : cases) {
    FakeHome home;
    c.arrange(home);
    ServerFixture server({{"sources", {{{"type", "codex"}, {"poll_seconds", 0.2}}}}}, home.env());
    const json codex = entry_when(server.port(), "codex", c.state);
    EXPECT_EQ(codex["state"], c.state) << c.what;
    EXPECT_EQ(codex["ok"], c.ok) << c.what;
    EXPECT_EQ(codex["source"], "Session logs");
    EXPECT_EQ(codex["where"], "~/.codex/sessions");
    // The others have no source here; the order is the pages' own.
    const json answer = sources_of(server.port());
    ASSERT_EQ(answer["sources"].size(), 3u);
    EXPECT_EQ(answer["sources"][0]["provider"], "claude");
    EXPECT_EQ(answer["sources"][1]["provider"], "codex");
    EXPECT_EQ(answer["sources"][2]["provider"], "antigravity");
    EXPECT_EQ(answer["sources"][0], json({{"provider", "claude"},
                                          {"source", "No source"},
                                          {"where", ""},
                                          {"state", "Not configured"},
                                          {"ok", false}}));
  }
}

TEST(SourcesEndpoint, ClaudeSignInFileAndWhetherTheUsageServiceAnswered) {
  const std::string token = "sk-ant-oat01-sources-secret";
  FakeHttpEndpoint answering([](const RecordedRequest&) {
    return CannedResponse{200, {{"Content-Type", "application/json"}}, claude_answer().dump()};
  });
  FakeHttpEndpoint failing([](const RecordedRequest&) { return CannedResponse{500, {}, "oops"}; });
  struct Case {
    const char* what;
    bool signed_in;
    std::string api_base;
    const char* state;
    bool ok;
  };
  const Case cases[] = {
      {"signed out", false, api_base(answering), "Signed out", false},
      {"answered", true, api_base(answering), "Usage service answered just now", true},
      {"nothing listening", true, "http://127.0.0.1:1", "Usage service did not answer", false},
      {"an error", true, api_base(failing), "Usage service gave no figures", false},
  };
  for (const auto& c : cases) {
    FakeHome home;
    if (c.signed_in) home.write_claude_login(token, SystemClock::now() + 1h);
    ServerFixture server({{"sources", {{{"type", "claude"}, {"api_base", c.api_base}}}}},
                         home.env());
    const json claude = entry_when(server.port(), "claude", c.state);
    EXPECT_EQ(claude["state"], c.state) << c.what;
    EXPECT_EQ(claude["ok"], c.ok) << c.what;
    EXPECT_EQ(claude["source"], "Sign-in file");
    EXPECT_EQ(claude["where"], "~/.claude/.credentials.json");
    const std::string body = http_request(server.port(), "GET", "/api/sources").body;
    EXPECT_EQ(body.find(token), std::string::npos) << c.what;
    EXPECT_EQ(body.find("refresh-must-stay-here"), std::string::npos) << c.what;
  }
}

TEST(SourcesEndpoint, AntigravityLanguageServerRunningOrNot) {
  if (real_antigravity_running()) GTEST_SKIP() << "a real Antigravity is running on this machine";
  FakeHome home;
  ServerFixture idle({{"sources", {{{"type", "antigravity"}, {"poll_seconds", 1}}}}}, home.env());
  const json closed = entry_when(idle.port(), "antigravity", "Not running");
  EXPECT_EQ(closed, json({{"provider", "antigravity"},
                          {"source", "Language server"},
                          {"where", ""},
                          {"state", "Not running"},
                          {"ok", false}}));

  FakeLanguageServer language_server(home.dir, user_status());
  const json running = entry_when(idle.port(), "antigravity", "Running");
  EXPECT_EQ(running["state"], "Running");
  EXPECT_EQ(running["ok"], true);
  EXPECT_EQ(running["where"], "");
  // Nothing of its command line: not the token, not a flag.
  const std::string body = http_request(idle.port(), "GET", "/api/sources").body;
  EXPECT_EQ(body.find("csrf"), std::string::npos) << body;
  EXPECT_EQ(body.find("--"), std::string::npos) << body;
}

TEST(SourcesEndpoint, TheDemoAndASnapshotFileSpeakForAllThree) {
  {
    ServerFixture demo(json{{"sources", {{{"type", "demo"}}}}});
    const json answer = sources_of(demo.port());
    ASSERT_EQ(answer["sources"].size(), 3u);
    for (const json& each : answer["sources"]) {
      EXPECT_EQ(each["source"], "Demo figures");
      EXPECT_EQ(each["where"], "");
      EXPECT_EQ(each["state"], "Demo figures, not read from this machine");
      EXPECT_EQ(each["ok"], true);
    }
  }
  FakeHome home;
  const auto file = home.dir / "usage" / "snapshot.json";
  std::filesystem::create_directories(file.parent_path());
  ServerFixture missing(json{{"sources", {{{"type", "file"}, {"path", file.string()}}}}},
                        home.env());
  const json absent = entry_when(missing.port(), "codex", "File not found");
  EXPECT_EQ(absent["state"], "File not found");
  EXPECT_EQ(absent["ok"], false);
  EXPECT_EQ(absent["where"], "~/usage/snapshot.json");

  write_file(file, snapshot_with(12, 34).dump());
  const json read = entry_when(missing.port(), "antigravity", "File read just now");
  EXPECT_EQ(read["source"], "Snapshot file");
  EXPECT_EQ(read["state"], "File read just now");
  EXPECT_EQ(read["ok"], true);
}

TEST(SourcesEndpoint, UnderTheStreamsOriginRulesReadOnly) {
  ServerFixture server(json{{"sources", {{{"type", "demo"}}}}});
  expect_page_endpoint_rules(server.port(), "/api/sources");

  const auto head = http_request(server.port(), "HEAD", "/api/sources");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());

  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
    const auto refused = http_request(server.port(), method, "/api/sources");
    EXPECT_EQ(refused.status, 405) << method;
    EXPECT_EQ(refused.header("allow"), "GET, HEAD") << method;
  }
  // Another origin is refused whatever it asks.
  EXPECT_EQ(
      http_request(server.port(), "POST", "/api/sources", {{"Origin", "https://evil.example"}})
          .status,
      403);
}

}  // namespace
}  // namespace sorvane::testing
