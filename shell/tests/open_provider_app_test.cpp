/*
 * Checks which application is opened for a provider key and how a failure is worded.
 * RecordingLauncher stands in for the system: it notes the name and web fallback it is given, then
 * succeeds or fails with a preset text that must reappear in the reply.
 */
#include "commands/open_provider_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenbry {
namespace {

class RecordingLauncher : public AppLauncher {
 public:
  explicit RecordingLauncher(std::optional<std::string> error = std::nullopt)
      : error_(std::move(error)) {}

  support::Result<void> launch(const std::string& name, const std::string& web_fallback) override {
    launched.push_back(name + " " + web_fallback);
    // The attempt is recorded before the refusal, so a failing launch still shows what was tried.
    if (error_) return support::fail(*error_);
    return {};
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
    const CommandReply reply = open_provider_app(c.provider, launcher);
    EXPECT_FALSE(reply.failed()) << *reply.error;
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_EQ(launcher.launched, std::vector<std::string>{c.app_name});
  }
}

TEST(OpenProviderApp, MatchesKeysByteForByte) {
  // The explicit length 7 keeps the zero byte and the x behind it; built from a plain C string,
  // that key would be "codex" and match.
  const std::string keys[] = {
      "Claude",      " claude", "claude ", "CODEX", "", "claude\n", std::string("codex\0x", 7),
      "anti gravity"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(testing::PrintToString(key));
    RecordingLauncher launcher;
    const CommandReply reply = open_provider_app(key, launcher);
    ASSERT_TRUE(reply.failed());
    EXPECT_EQ(*reply.error, "unknown provider: " + key);
    EXPECT_TRUE(launcher.launched.empty());
  }
}

TEST(OpenProviderApp, ReportsALaunchTheSystemRefused) {
  // The reply puts the application's name, Codex, before the launcher's text, not the key codex.
  RecordingLauncher launcher("Failed to execute child process \u201ccodex\u201d (No such file)");
  const CommandReply reply = open_provider_app("codex", launcher);
  ASSERT_TRUE(reply.failed());
  EXPECT_EQ(
      *reply.error,
      "failed to open Codex: Failed to execute child process \u201ccodex\u201d (No such file)");
  EXPECT_EQ(launcher.launched, std::vector<std::string>{"Codex https://chatgpt.com/codex"});
}

}  // namespace
}  // namespace quenbry
