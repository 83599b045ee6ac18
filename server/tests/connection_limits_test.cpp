// What a connection may cost the service: requests that name Host or Origin
// twice, kept-alive connections, clients that never finish their request head,
// more connections than descriptors, large snapshots.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The nested braces matter: "sources" has to be an array holding one object, and with one pair
// fewer it would become the object itself.
json demo_config() { return {{"keepalive_seconds", 30}, {"sources", {{{"type", "demo"}}}}}; }

// A raw loopback connection, closed with its owner.
class RawConnection {
 public:
  // A failed connect leaves fd_ negative, which connected() reports and the destructor skips.
  explicit RawConnection(std::uint16_t port) : fd_(connect_loopback(port)) {}
  // A copy would close the same descriptor number a second time, perhaps after it had been reused.
  // With copying deleted there is no move either, so the tests keep these in unique_ptr.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool connected() const { return fd_ >= 0; }
  // The text goes out as it stands, so a test can stop in the middle of a head. Without
  // MSG_NOSIGNAL, writing to a connection the server has already closed would end the test process
  // with SIGPIPE.
  void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Everything until the peer closes; nullopt when it is still open at the deadline.
  std::optional<std::string> read_to_close(std::chrono::milliseconds timeout) {
    std::string got;
    // One deadline covers the whole read, so a peer that keeps sending small pieces cannot extend
    // it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      // The check on the time left has to come before poll, which takes a negative timeout as
      // "wait forever". On a deadline or a poll error the bytes read so far are dropped. A
      // negative fd_ is ignored by poll, so a failed connect also ends in nullopt.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // An orderly close (0) and an error such as a reset (negative) both count as closed. The
      // text may then be empty, but the optional still holds a value and tests as true.
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

TEST(Requests, NamingHostOrOriginTwiceIsRefused) {
  ServerFixture fixture(demo_config());
  const std::string host = "127.0.0.1:" + std::to_string(fixture.port());
  // Each pair comes in both orders, so taking just the first or just the last header would fail
  // one of them. The fourth row writes "origin" in lower case, because header names compare
  // without case. The last row is the control: one of each is accepted.
  const std::pair<Headers, int> cases[] = {
      {{{"Host", host}, {"Host", "evil.example"}}, 400},
      {{{"Host", "evil.example"}, {"Host", host}}, 400},
      {{{"Origin", "quenbry://localhost"}, {"Origin", "http://evil.example"}}, 400},
      {{{"Origin", "http://evil.example"}, {"origin", "quenbry://localhost"}}, 400},
      {{{"Host", host}, {"Origin", "quenbry://localhost"}}, 200},
  };
  for (const auto& [headers, status] : cases) {
    EventStream stream(fixture.port(), headers);
    EXPECT_EQ(stream.head().status, status) << headers.back().second;
    EXPECT_TRUE(stream.head().header("access-control-allow-origin").empty() || status == 200);
  }
}

TEST(Connections, AnswersOtherThanStreamsCloseTheirConnection) {
  ServerFixture fixture(demo_config());
  for (const char* path : {"/liquid-loop.mp4?v=3", "/nothing-here", "/api/stream?x"}) {
    RawConnection connection(fixture.port());
    // The stream path is sent as a POST so that its answer is not a stream; the other two are
    // plain GETs.
    const std::string method = std::string(path) == "/api/stream?x" ? "POST" : "GET";
    connection.send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    // The client asks for keep-alive and does not close first, so only the server's own close can
    // produce a value here.
    const auto answer = connection.read_to_close(3s);
    ASSERT_TRUE(answer) << path << ": the connection was kept open";
    EXPECT_NE(answer->find("Connection: close"), std::string::npos) << *answer;
  }
}

TEST(Connections, ClientsThatNeverFinishTheirRequestHeadAreCutOff) {
  ServerFixture fixture(demo_config());
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawConnection>(fixture.port()));
    // Odd clients stop inside a header line, without the blank line that ends a head; even ones
    // send no bytes at all.
    slow.back()->send(i % 2 ? "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: " : "");
  }
  // Meanwhile everyone else is served.
  EventStream stream(fixture.port());
  EXPECT_TRUE(stream.next_data(2s));
  // Any close will do, with or without an answer. The clients are waited for in turn, but all of
  // them have been idle since before the first wait.
  for (auto& connection : slow) EXPECT_TRUE(connection->read_to_close(10s)) << "still open";
  RawConnection late(fixture.port());
  late.send("GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // Here nullopt is the wanted result: the head was complete, so the stream must still be open
  // after 6 s. That proves something only while the head deadline is shorter than this wait.
  EXPECT_FALSE(late.read_to_close(6s)) << "a stream was cut off by the head deadline";
}

TEST(Connections, ManySimultaneousConnectsAreAllServed) {
  ServerFixture fixture(demo_config());
  std::vector<std::unique_ptr<RawConnection>> burst;
  // All 200 connections are opened before the first request goes out, so the server faces them
  // together instead of one by one.
  for (int i = 0; i < 200; ++i) burst.push_back(std::make_unique<RawConnection>(fixture.port()));
  for (auto& connection : burst) {
    ASSERT_TRUE(connection->connected());
    connection->send("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  for (auto& connection : burst) {
    const auto answer = connection->read_to_close(5s);
    ASSERT_TRUE(answer);
    // rfind with position 0 matches only at the very start, which makes it a prefix test.
    EXPECT_EQ(answer->rfind("HTTP/1.1 404", 0), 0u);
  }
}

TEST(Connections, BeyondTheDescriptorsConnectionsAreRefusedNotFatal) {
  // A session whose descriptor limit is low: the server caps its connections
  // below it, refuses the ones beyond, and serves again once they close.
  TempDir dir;
  const auto config = dir / "c.json";
  write_file(config, json{{"port", 0}, {"keepalive_seconds", 30}, {"sources", {{{"type", "demo"}}}}}.dump());
  // prlimit sets both the soft and the hard limit to 64, and only for the server; the test itself
  // still has to open 120 sockets.
  ChildProcess server({"/usr/bin/prlimit", "--nofile=64:64", server_binary(), config.string()},
                      {{"XDG_STATE_HOME", (dir / "state").string()}}, dir / "stderr");
  // The server prints its address once it has a port. Port 0 in the configuration leaves the
  // choice open, so the number after the last colon is the only way to learn it.
  const auto line = server.read_line(10s);
  ASSERT_TRUE(line) << read_file(dir / "stderr");
  const auto port = static_cast<std::uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));
  {
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 120; ++i) crowd.push_back(std::make_unique<RawConnection>(port));
    int refused = 0;
    // A refused connection is closed within the 50 ms and counts as 1; one that is held runs into
    // the deadline and counts as 0. With 64 descriptors at least 56 of the 120 cannot be held at
    // once, so asking for more than 40 leaves some margin.
    for (auto& connection : crowd) refused += connection->read_to_close(50ms).has_value();
    EXPECT_GT(refused, 40);
    EXPECT_NE(read_file(dir / "stderr").find("refusing more"), std::string::npos);
  }
  // The crowd's connections end as the server notices them closed; then it serves again.
  int status = 0;
  // While the server is still full a request may throw; status then keeps its old value and the
  // loop tries again after a pause.
  for (int attempt = 0; attempt < 50 && status != 404; ++attempt) {
    try {
      status = http_request(port, "GET", "/nothing", {}, 1s).status;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(100ms);
    }
  }
  EXPECT_EQ(status, 404) << "the listener stopped after running short of descriptors";
}

TEST(EventStream, ASnapshotLargerThanTheQueueBoundStillReachesEveryClient) {
  TempDir files;
  const auto snapshot_file = files / "usage.json";
  json snapshot = snapshot_with(12);
  snapshot["antigravity"]["extraRateWindows"] = json::array();
  // 200 strings of 100 characters, each with quotes and a comma, make about 20,600 bytes, five
  // times the 4096-byte queue bound set below.
  for (int i = 0; i < 200; ++i) snapshot["antigravity"]["extraRateWindows"].push_back(std::string(100, 'w'));
  write_file(snapshot_file, snapshot.dump());  // about 20 KB
  ServerFixture fixture({{"client_queue_bytes", 4096},
                         {"sources", {{{"type", "file"}, {"path", snapshot_file.string()}}}}});
  for (int client = 0; client < 3; ++client) {
    EventStream stream(fixture.port());
    const auto data = stream.next_data(2s);
    ASSERT_TRUE(data) << "a client was dropped for the size of one snapshot";
    EXPECT_EQ(json::parse(*data)["claude"]["rate_limit_pct"], 12);
  }
  EXPECT_EQ(fixture.server().log_text().find("client dropped"), std::string::npos);
}

}  // namespace
}  // namespace sorvane::testing
