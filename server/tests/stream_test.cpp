// The event stream over real HTTP on loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Short intervals let several changes and keep-alives arrive within a test. The 0.2 s show up in
// the stream as an interval_ms of 200.
json demo_config() {
  return {{"push_interval_seconds", 0.05}, {"keepalive_seconds", 0.2}, {"sources", {{{"type", "demo"}}}}};
}

TEST(EventStream, SnapshotAtOnceThenChangesAndKeepAlives) {
  ServerFixture fixture(demo_config());
  EventStream stream(fixture.port());
  EXPECT_EQ(stream.head().status, 200);
  EXPECT_EQ(stream.head().header("content-type"), "text/event-stream");
  EXPECT_EQ(stream.head().header("cache-control"), "no-store");

  auto first = stream.next_data(2s);
  ASSERT_TRUE(first);
  const json snapshot = json::parse(*first);
  for (const char* key : {"claude", "codex", "antigravity"}) {
    ASSERT_TRUE(snapshot.contains(key)) << key;
    EXPECT_TRUE(snapshot[key]["rate_limit_pct"].is_number()) << key;
    EXPECT_TRUE(snapshot[key]["resetsAt"].is_string()) << key;
    EXPECT_EQ(snapshot[key]["demo"], true) << key;  // no alert may fire for the demo
    EXPECT_EQ(snapshot[key]["available"], true) << key;
  }
  EXPECT_TRUE(snapshot["claude"]["rate_limit_pct_secondary"].is_number());
  EXPECT_TRUE(snapshot["antigravity"]["rate_limit_pct_secondary"].is_number());
  EXPECT_TRUE(snapshot["codex"].contains("reset_credits"));
  // The demo's look, as named quotas: Claude two rings, Codex one, Antigravity two pools.
  const std::pair<const char*, std::vector<std::string>> looks[] = {
      {"claude", {"five_hour", "seven_day"}},
      {"codex", {"five_hour"}},
      {"antigravity", {"gemini", "claude"}}};
  for (const auto& [key, ids] : looks) {
    std::vector<std::string> listed;
    for (const auto& quota : snapshot[key]["quotas"]) listed.push_back(quota["id"]);
    // Compares whole lists, so an extra quota or a different order fails too.
    EXPECT_EQ(listed, ids) << key;
  }
  EXPECT_FALSE(snapshot["codex"].contains("rate_limit_pct_secondary"));

  // Right after the snapshot, then at every interval: a named keep-alive that
  // says its interval, so a page can tell a quiet stream from a stopped service.
  auto keepalive_block = stream.next_block(1s);
  ASSERT_TRUE(keepalive_block);
  // Checks the raw text of the block and not a parsed event, because the event name and the exact
  // layout are what a page's parser depends on.
  EXPECT_EQ(*keepalive_block, "event: keepalive\ndata: {\"interval_ms\":200}");

  int changes = 0, keepalives = 0;
  std::string previous = *first;
  // Changes and keep-alives interleave in no fixed order, so the loop counts each kind until there
  // are enough of both. The keep-alive read above is not counted. A silence of two seconds ends
  // the test.
  while ((changes < 3 || keepalives < 2)) {
    auto event = stream.next_event(2s);
    ASSERT_TRUE(event) << "stream went quiet";
    if (event->type == "keepalive") {
      EXPECT_EQ(json::parse(event->data), json({{"interval_ms", 200}}));
      ++keepalives;
      continue;
    }
    ASSERT_EQ(event->type, "message");
    // Compared as text with the event before it, the first time with the opening snapshot.
    // Keep-alives in between do not alter `previous`.
    EXPECT_NE(event->data, previous) << "an event without a change";
    EXPECT_NO_THROW(json::parse(event->data));
    previous = event->data;
    ++changes;
  }
}

TEST(EventStream, OneEventPerChangeAndAReconnectStartsFromTheCurrentSnapshot) {
  TempDir files;
  const auto snapshot_file = files / "usage.json";
  write_file(snapshot_file, snapshot_with(10).dump());
  // The push interval of an hour is far longer than the test, so a change that arrives within
  // three seconds cannot have waited for it.
  ServerFixture fixture({{"push_interval_seconds", 3600},
                         {"sources", {{{"type", "file"}, {"path", snapshot_file.string()}}}}});
  {
    // The inner block destroys this stream, so its connection is gone before the next one opens.
    EventStream first(fixture.port());
    auto data = first.next_data(2s);
    ASSERT_TRUE(data);
    EXPECT_EQ(json::parse(*data)["claude"]["rate_limit_pct"], 10);
  }  // the page goes away

  EventStream watcher(fixture.port());
  // Takes the opening snapshot off the stream, so that the next data read can only be the change.
  ASSERT_TRUE(watcher.next_data(2s));
  replace_file(snapshot_file, snapshot_with(20).dump());
  auto change = watcher.next_data(3s);
  ASSERT_TRUE(change);
  EXPECT_EQ(json::parse(*change)["claude"]["rate_limit_pct"], 20);
  // Passes only if the stream stays without data for 300 ms after the change.
  EXPECT_FALSE(watcher.next_data(300ms)) << "a second event for one change";

  // A new connection gets the current snapshot at once, not at the next change.
  EventStream again(fixture.port());
  auto current = again.next_data(1s);
  ASSERT_TRUE(current);
  // Equal as text: the newcomer gets the very snapshot that the watcher was sent as a change.
  EXPECT_EQ(*current, *change);
}

struct OriginCase {
  const char* origin;  // empty: none sent
  int status;
  const char* allow_origin;  // empty: header absent
};

TEST(EventStream, CrossOriginReadingOnlyForTheShellAndConfiguredOrigins) {
  json config = demo_config();
  config["allowed_origins"] = {"http://127.0.0.1:5173"};
  ServerFixture fixture(config);
  const OriginCase cases[] = {
      {"quenbry://localhost", 200, "quenbry://localhost"},
      {"http://127.0.0.1:5173", 200, "http://127.0.0.1:5173"},
      {"", 200, ""},
      {"http://evil.example", 403, ""},
      {"http://127.0.0.1:8080", 403, ""},
      {"null", 403, ""},
  };
  for (const auto& c : cases) {
    Headers headers;
    if (*c.origin) headers.push_back({"Origin", c.origin});
    EventStream stream(fixture.port(), headers);
    EXPECT_EQ(stream.head().status, c.status) << c.origin;
    EXPECT_EQ(stream.head().header("access-control-allow-origin"), c.allow_origin) << c.origin;
    // Present on refusals and on requests without an Origin as well, so that a cache never reuses
    // an answer for a different origin.
    EXPECT_EQ(stream.head().header("vary"), "Origin") << c.origin;
    if (c.status == 200) {
      EXPECT_TRUE(stream.next_data(2s)) << c.origin;
    }
  }
}

TEST(HostCheck, NamesOtherThanLoopbackAreRefusedEverywhere) {
  ServerFixture fixture(demo_config());
  const std::string port = std::to_string(fixture.port());
  // Two of the refused names begin with an accepted one, 127.0.0.1.nip.io and
  // localhost.evil.example, so comparing the beginning would not do.
  const std::pair<std::string, int> cases[] = {
      {"127.0.0.1:" + port, 200},       {"localhost:" + port, 200},
      {"[::1]:" + port, 200},           {"evil.example:" + port, 403},
      {"127.0.0.1.nip.io:" + port, 403}, {"localhost.evil.example", 403},
  };
  for (const auto& [host, status] : cases) {
    EventStream stream(fixture.port(), {{"Host", host}});
    EXPECT_EQ(stream.head().status, status) << host;
    const auto video = http_request(fixture.port(), "GET", "/liquid-loop.mp4?v=3", {{"Host", host}});
    // The 404 shows that an accepted host got as far as the video route. For a refused one the 403
    // comes instead, so the host check goes before the question whether a video exists.
    EXPECT_EQ(video.status, status == 200 ? 404 : 403) << host;  // no video configured
  }
}

TEST(EventStream, AStalledClientIsDroppedWithoutHoldingUpTheOthers) {
  TempDir files;
  const auto snapshot_file = files / "usage.json";
  // Large events fill the kernel's socket buffers quickly.
  auto big_snapshot = [](int version) {
    // The version doubles as Claude's percentage, which lets the reading client check that it got
    // exactly the version just written.
    json snapshot = snapshot_with(version % 100);
    snapshot["antigravity"]["extraRateWindows"] = json::array();
    // 3000 strings of 100 characters make each event roughly 300 KB.
    for (int i = 0; i < 3000; ++i)
      snapshot["antigravity"]["extraRateWindows"].push_back(std::string(100, 'a' + i % 26));
    return snapshot.dump();
  };
  write_file(snapshot_file, big_snapshot(0));
  // The queue limit is 1 MiB, so about four unread events exceed it once the kernel's buffers are
  // full, while a single event still fits.
  ServerFixture fixture({{"client_queue_bytes", 1 << 20},
                         {"sources", {{{"type", "file"}, {"path", snapshot_file.string()}}}}});
  // Nothing reads from this stream during the loop below. It connects before the reader, so the
  // server already has a stalled client when the other one arrives.
  EventStream stalled(fixture.port(), {}, 4096);
  EventStream reader(fixture.port());
  ASSERT_TRUE(reader.next_data(2s));

  // The next version is written only after the reader has received the last one, so a delay caused
  // by the stalled client shows up at once. Forty versions come to about 12 MB, far more than the
  // queue holds.
  for (int version = 1; version <= 40; ++version) {
    replace_file(snapshot_file, big_snapshot(version));
    auto data = reader.next_data(3s);
    ASSERT_TRUE(data) << "the reading client was held up at version " << version;
    EXPECT_EQ(json::parse(*data)["claude"]["rate_limit_pct"], version % 100);
  }
  EXPECT_TRUE(stalled.wait_closed(5s)) << "the stalled client was never dropped";
  // The closed connection alone could have other causes; the log line ties it to the server's
  // decision to drop the client.
  EXPECT_NE(fixture.server().log_text().find("client dropped"), std::string::npos);
}

}  // namespace
}  // namespace sorvane::testing
