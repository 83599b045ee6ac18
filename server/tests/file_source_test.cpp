// The file source: pushed on change, last good snapshot kept when the file breaks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

double claude_pct(const std::optional<std::string>& data) {
  return data ? json::parse(*data)["claude"]["rate_limit_pct"].get<double>() : -1;
}

class FileSource : public ::testing::Test {
 protected:
  json config() const {
    return {{"sources", {{{"type", "file"}, {"path", "../usage.json"}}}}};
  }
  std::filesystem::path file() const { return fixture_->dir() / "usage.json"; }
  void start() { fixture_ = std::make_unique<ServerFixture>(config()); }
  void start_with(const std::string& content) {
    fixture_ = std::make_unique<ServerFixture>(config());
    // The fixture's folder exists only now; the source picks the file up as it appears.
    replace_file(file(), content);
  }
  std::unique_ptr<ServerFixture> fixture_;
};

TEST_F(FileSource, PushesEveryWayAFileGetsWritten) {
  start();
  EventStream stream(fixture_->port());
  EXPECT_EQ(claude_pct(stream.next_data(2s)), 0);  // no file yet: the initial snapshot

  replace_file(file(), snapshot_with(11).dump());  // created by rename
  EXPECT_EQ(claude_pct(stream.next_data(3s)), 11);
  write_file(file(), snapshot_with(22).dump());  // rewritten in place
  EXPECT_EQ(claude_pct(stream.next_data(3s)), 22);
  replace_file(file(), snapshot_with(33).dump());  // replaced by rename
  EXPECT_EQ(claude_pct(stream.next_data(3s)), 33);
}

TEST_F(FileSource, ABrokenFileKeepsTheLastGoodSnapshotAndSaysWhy) {
  start_with(snapshot_with(40).dump());
  EventStream stream(fixture_->port());
  auto first = stream.next_data(3s);
  if (claude_pct(first) != 40) first = stream.next_data(3s);
  ASSERT_EQ(claude_pct(first), 40);

  const std::pair<std::string, std::string> broken[] = {
      {"{\"claude\": ", "not valid JSON"},
      {json{{"claude", {{"rate_limit_pct", 1}}}}.dump(), "rate_limit_pct_secondary"},
      {"", "not valid JSON"},
  };
  for (const auto& [content, reason] : broken) {
    replace_file(file(), content);
    EXPECT_FALSE(stream.next_data(400ms)) << "a broken file replaced the snapshot: " << content;
    EXPECT_NE(fixture_->server().log_text().find(reason), std::string::npos) << reason;
  }
  std::filesystem::remove(file());
  EXPECT_FALSE(stream.next_data(400ms));
  EXPECT_NE(fixture_->server().log_text().find("cannot read it"), std::string::npos);

  // Pages connecting meanwhile still get the last good snapshot.
  EventStream late(fixture_->port());
  EXPECT_EQ(claude_pct(late.next_data(2s)), 40);

  replace_file(file(), snapshot_with(41).dump());
  EXPECT_EQ(claude_pct(stream.next_data(3s)), 41);
  EXPECT_NE(fixture_->server().log_text().find("usable again"), std::string::npos);
}

}  // namespace
}  // namespace sorvane::testing
