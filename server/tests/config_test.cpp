#include "core/config.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

ServerConfig parse_ok(const std::string& text) {
  auto parsed = parse_config(text, "/etc/sorvane");
  if (!parsed) ADD_FAILURE() << parsed.error();
  return parsed.value();
}

TEST(Config, DefaultsAndPathsRelativeToTheConfigFolder) {
  const ServerConfig config = parse_ok(R"({
    "video": "../media/liquid-loop.mp4",
    "allowed_origins": ["http://127.0.0.1:5173"],
    "sources": [{"type": "file", "path": "snapshot.json"}]
  })");
  EXPECT_EQ(config.port, 8000);
  EXPECT_EQ(config.push_interval, std::chrono::seconds(1));
  EXPECT_EQ(config.keepalive_interval, std::chrono::seconds(15));
  EXPECT_EQ(config.video, "/etc/media/liquid-loop.mp4");
  ASSERT_EQ(config.sources.size(), 1u);
  EXPECT_EQ(config.sources[0].path, "/etc/sorvane/snapshot.json");
  // The shell's own origin is always allowed; configured ones are added.
  EXPECT_EQ(config.allowed_origins,
            (std::vector<std::string>{"quenbry://localhost", "http://127.0.0.1:5173"}));
}

TEST(Config, CollectorsWithTheirOptions) {
  const ServerConfig config = parse_ok(R"({
    "port": 0, "push_interval_seconds": 0.25, "keepalive_seconds": 2,
    "sources": [{"type": "codex", "poll_seconds": 5},
                {"type": "claude", "api_base": "http://127.0.0.1:9/"},
                {"type": "antigravity"}]
  })");
  EXPECT_EQ(config.port, 0);
  EXPECT_EQ(config.push_interval, std::chrono::milliseconds(250));
  ASSERT_EQ(config.sources.size(), 3u);
  EXPECT_EQ(config.sources[0].poll_interval, std::chrono::seconds(5));
  EXPECT_EQ(config.sources[1].api_base, "http://127.0.0.1:9");
  EXPECT_EQ(config.sources[2].poll_interval, std::chrono::milliseconds(0));
}

TEST(Config, ClaudeDefaultsToTheAnthropicApi) {
  const ServerConfig config = parse_ok(R"({"sources": [{"type": "claude"}]})");
  EXPECT_EQ(config.sources[0].api_base, "https://api.anthropic.com");
}

struct BadConfig {
  std::string text;
  const char* message_part;
};

class ConfigErrors : public ::testing::TestWithParam<BadConfig> {};

TEST_P(ConfigErrors, AreOneClearLine) {
  auto parsed = parse_config(GetParam().text, "/etc/sorvane");
  ASSERT_FALSE(parsed.ok()) << GetParam().text;
  const std::string message = parsed.error();
  EXPECT_NE(message.find(GetParam().message_part), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigErrors,
    ::testing::Values(
        BadConfig{"{", "not valid JSON"},
        BadConfig{"[]", "not a JSON object"},
        BadConfig{R"({"sources": []})", "\"sources\" must be a non-empty list"},
        BadConfig{R"({"port": 8000})", "\"sources\""},
        BadConfig{R"({"prot": 1, "sources": [{"type": "demo"}]})", "unknown key \"prot\""},
        BadConfig{R"({"port": 70000, "sources": [{"type": "demo"}]})", "\"port\""},
        BadConfig{R"({"port": "8000", "sources": [{"type": "demo"}]})", "\"port\""},
        BadConfig{R"({"push_interval_seconds": 0, "sources": [{"type": "demo"}]})",
                  "\"push_interval_seconds\""},
        BadConfig{R"({"sources": [{"type": "telepathy"}]})", "unknown source type \"telepathy\""},
        BadConfig{R"({"sources": [{"type": "file"}]})", "\"path\""},
        BadConfig{R"({"sources": [{"type": "demo", "path": "x"}]})", "unknown key \"path\" in sources[0]"},
        BadConfig{R"({"sources": [{"type": "demo"}, {"type": "codex"}]})", "both provide"},
        BadConfig{R"({"sources": [{"type": "codex"}, {"type": "codex"}]})", "both provide"},
        BadConfig{R"({"allowed_origins": ["http://x.test/path"], "sources": [{"type": "demo"}]})",
                  "scheme://host"},
        BadConfig{R"({"allowed_origins": "*", "sources": [{"type": "demo"}]})", "list of texts"},
        // The token must not travel in the clear to another machine.
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http://api.example.com"}]})",
                  "https://"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http://127.0.0.1.example.com"}]})",
                  "https://"},
        BadConfig{R"({"sources": [{"type": "claude", "poll_seconds": 5}]})", "from 60"},
        // The host is the one the client would connect to, not the text it starts with.
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http://localhost:80@evil.example"}]})",
                  "user or password"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "https://user:pw@api.example.com"}]})",
                  "user or password"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http://127.0.0.1%2eevil.example"}]})",
                  "https://"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http://127.0.0.1:9?x=1"}]})", "query"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "ftp://127.0.0.1"}]})", "https://"},
        BadConfig{R"({"sources": [{"type": "claude", "api_base": "http:///nohost"}]})", "api_base"},
        // Texts quoted from the file stay on one line.
        BadConfig{"{\"a\\nb\": 1, \"sources\": [{\"type\": \"demo\"}]}", "unknown key \"a\\nb\""},
        BadConfig{R"({"allowed_origins": ["http://a\nb"], "sources": [{"type": "demo"}]})", "origin \"http://a\\nb\""},
        BadConfig{R"({"sources": [{"type": "\u001b[31mred"}]})", "unknown source type \"\\x1b[31mred\""},
        BadConfig{"{\"sources\": " + std::string(70000, '[') + std::string(70000, ']') + "}",
                  "nested deeper than 64 levels"}));

TEST(Config, LoopbackAddressesForTheUsageEndpoint) {
  for (const char* base : {"http://127.0.0.1:9", "http://localhost:8080/prefix", "http://[::1]:9", "https://x.example"}) {
    auto parsed = parse_config(std::string(R"({"sources": [{"type": "claude", "api_base": ")") + base + "\"}]}",
                               "/etc/sorvane");
    EXPECT_TRUE(parsed.ok()) << base;
  }
}

TEST(Config, AByteOrderMarkIsIgnoredWithAWarning) {
  const ServerConfig marked = parse_ok("\xEF\xBB\xBF{\"sources\": [{\"type\": \"demo\"}]}");
  ASSERT_EQ(marked.warnings.size(), 1u);
  EXPECT_NE(marked.warnings[0].find("byte-order mark"), std::string::npos);
  EXPECT_TRUE(parse_ok(R"({"sources": [{"type": "demo"}]})").warnings.empty());
}

}  // namespace
}  // namespace sorvane
