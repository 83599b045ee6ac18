#include "commands/open_provider_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenbry {
namespace {

using nlohmann::json;

class RecordingLauncher : public AppLauncher {
 public:
  explicit RecordingLauncher(std::optional<std::string> error = std::nullopt)
      : error_(std::move(error)) {}

  std::optional<std::string> launch(const std::string& name, const std::string& web_fallback) override {
    launched.push_back(name + " " + web_fallback);
    return error_;
  }

  std::vector<std::string> launched;

 private:
  std::optional<std::string> error_;
};

TEST(OpenProviderApp, OpensTheApplicationOfEachProvider) {
  const struct {
    const char* provider;
    const char* app_name;
  } cases[] = {{"claude", "Claude https://claude.ai/"},
               {"codex", "Codex https://chatgpt.com/codex"},
               {"antigravity", "Antigravity https://antigravity.google/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    RecordingLauncher launcher;
    const CommandReply reply = open_provider_app({{"provider", c.provider}}, launcher);
    EXPECT_FALSE(reply.failed()) << *reply.error;
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_EQ(launcher.launched, std::vector<std::string>{c.app_name});
  }
}

TEST(OpenProviderApp, MatchesKeysByteForByte) {
  const std::string keys[] = {
      "Claude",      " claude", "claude ", "CODEX", "", "claude\n", std::string("codex\0x", 7),
      "anti gravity"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    RecordingLauncher launcher;
    const CommandReply reply = open_provider_app({{"provider", key}}, launcher);
    ASSERT_TRUE(reply.failed());
    EXPECT_EQ(*reply.error, "unknown provider: " + key);
    EXPECT_TRUE(launcher.launched.empty());
  }
}

TEST(OpenProviderApp, RefusesArgumentsWithoutAStringProvider) {
  const json cases[] = {
      json::object(),
      {{"Provider", "claude"}},
      {{"provider", nullptr}},
      {{"provider", 1}},
      {{"provider", json::array({"claude"})}},
      {{"provider", {{"name", "claude"}}}},
      nullptr,
      "claude",
      json::array({"claude"}),
  };
  for (const json& args : cases) {
    SCOPED_TRACE(args.dump());
    RecordingLauncher launcher;
    const CommandReply reply = open_provider_app(args, launcher);
    ASSERT_TRUE(reply.failed());
    EXPECT_TRUE(
        reply.error->starts_with("invalid args `provider` for command `open_provider_app`: "))
        << *reply.error;
    EXPECT_TRUE(launcher.launched.empty());
  }
}

TEST(OpenProviderApp, ReportsALaunchTheSystemRefused) {
  RecordingLauncher launcher("Failed to execute child process \u201ccodex\u201d (No such file)");
  const CommandReply reply = open_provider_app({{"provider", "codex"}}, launcher);
  ASSERT_TRUE(reply.failed());
  EXPECT_EQ(
      *reply.error,
      "failed to open Codex: Failed to execute child process \u201ccodex\u201d (No such file)");
  EXPECT_EQ(launcher.launched, std::vector<std::string>{"Codex https://chatgpt.com/codex"});
}

}  // namespace
}  // namespace quenbry
