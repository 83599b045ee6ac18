// Starting and stopping the real binary: configuration errors, a taken port, signals.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

using namespace std::chrono_literals;

// Every row has to end with exit code 2, and message_part is looked for in both standard error and
// the log file.
struct StartCase {
  std::vector<std::string> args;  // after the binary; "CONFIG" stands for the config path
  const char* config;             // nullptr: no file written
  const char* message_part;
};

// The rows cover a wrong argument count, a missing file, JSON that breaks off, an unknown key and,
// under --probe, a missing required key.
TEST(Startup, ConfigurationProblemsAreOneLineAndANonZeroExit) {
  const StartCase cases[] = {
      {{}, nullptr, "usage: sorvane-server CONFIG"},
      {{"a", "b"}, nullptr, "usage:"},
      {{"CONFIG"}, nullptr, "no such file"},
      {{"CONFIG"}, "{\"sources\": [", "not valid JSON"},
      {{"CONFIG"}, "{\"sources\": [{\"type\": \"demo\"}], \"colour\": 1}", "unknown key \"colour\""},
      {{"--probe", "CONFIG"}, "{}", "\"sources\""},
  };
  for (const auto& c : cases) {
    // A new folder for each row keeps the log of an earlier row from satisfying the log check, and
    // leaves the "no such file" row with really no file.
    TempDir dir;
    const auto config = dir / "sorvane.json";
    if (c.config) write_file(config, c.config);
    std::vector<std::string> argv{server_binary()};
    // The path exists only once the temporary folder does, so the table holds the word CONFIG and
    // the real path goes in here.
    for (const auto& arg : c.args) argv.push_back(arg == "CONFIG" ? config.string() : arg);
    const auto result = run_binary(argv, {{"XDG_STATE_HOME", (dir / "state").string()}});
    EXPECT_EQ(result.exit_code, 2) << c.message_part;
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << result.err;
    // Exactly one line feed means one finished line: zero would be a line without its end, two a
    // message spread over lines.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // The shell discards the output, so the reason is also in the log file.
    const std::string log = read_file(dir / "state" / "sorvane" / "server.log");
    EXPECT_NE(log.find(c.message_part), std::string::npos) << log;
  }
}

TEST(Startup, OneLineEvenForTextsThatHoldLineBreaksAndAWordForAByteOrderMark) {
  TempDir dir;
  // The doubled backslashes put the JSON escapes \n and \r into the file, so the parsed key holds
  // a real line feed and carriage return. The message must show them escaped again, or it would
  // break into two lines.
  write_file(dir / "keys.json", "{\"sources\": [{\"type\": \"demo\"}], \"a\\nb\\r\": 1}");
  const auto broken = run_binary({server_binary(), (dir / "keys.json").string()},
                                 {{"XDG_STATE_HOME", (dir / "state").string()}});
  EXPECT_EQ(broken.exit_code, 2);
  EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
  EXPECT_NE(broken.err.find("unknown key \"a\\nb\\r\""), std::string::npos) << broken.err;

  // EF BB BF is the byte-order mark in UTF-8. Here it earns a word on standard error, but the
  // probe still succeeds with exit code 0.
  write_file(dir / "marked.json", "\xEF\xBB\xBF{\"sources\": [{\"type\": \"demo\"}]}");
  const auto marked = run_binary({server_binary(), "--probe", (dir / "marked.json").string()},
                                 {{"XDG_STATE_HOME", (dir / "state").string()}});
  EXPECT_EQ(marked.exit_code, 0);
  EXPECT_NE(marked.err.find("byte-order mark"), std::string::npos) << marked.err;
}

TEST(Startup, HostileFilesNeitherStopNorHangTheService) {
  // The Claude login as something other than a file: the service still listens.
  const std::pair<const char*, std::function<void(const std::filesystem::path&)>> logins[] = {
      {"a directory", [](const auto& p) { std::filesystem::create_directories(p); }},
      {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"the endless device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const auto& [what, make] : logins) {
    TempDir home;
    std::filesystem::create_directories(home / ".claude");
    // A failed ASSERT inside one of these lambdas returns from the lambda only, so the loop would
    // still go on to start the server.
    make(home / ".claude" / ".credentials.json");
    const Environment env{{"CLAUDE_CONFIG_DIR", (home / ".claude").string()}};
    // Declared outside the macro so that it outlives the statement. If the constructor throws, it
    // stays null, the stream check is skipped and the other kinds of login are still tried.
    std::unique_ptr<ServerFixture> server;
    EXPECT_NO_THROW(server = std::make_unique<ServerFixture>(
                        nlohmann::json{{"sources", {{{"type", "claude"}, {"api_base", "http://127.0.0.1:1"}}}}}, env))
        << what;
    if (server) {
      EventStream stream(server->port());
      // A running process is not enough: the first snapshot has to arrive even though the Claude
      // source can read no login.
      EXPECT_TRUE(stream.next_data(2s)) << what;
    }
  }
  // A snapshot file that is a FIFO, or whose records name their provider by a number: a prompt "none".
  TempDir dir;
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would never return.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  write_file(dir / "numbers.json", R"([{"provider": 5, "rate_limit_pct": 1}, {"provider": null}])");
  for (const char* file : {"fifo.json", "numbers.json"}) {
    write_file(dir / "c.json", nlohmann::json{{"sources", {{{"type", "file"}, {"path", file}}}}}.dump());
    const auto probe = run_binary({server_binary(), "--probe", (dir / "c.json").string()},
                                  {{"XDG_STATE_HOME", (dir / "state").string()}}, 5s);
    // Exit code 1 and not 2: the configuration itself is valid, the source just yields no figures.
    EXPECT_EQ(probe.exit_code, 1) << file << ": " << probe.err;
    EXPECT_NE(probe.out.find("file: none"), std::string::npos) << probe.out;
  }
}

TEST(Startup, ATakenPortIsAClearFailure) {
  // This socket must stay open until the binary has exited, or the port would be free again.
  // SOCK_CLOEXEC keeps the child process from inheriting it.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroing leaves sin_port at 0, which makes the kernel pick a free port. getsockname reads back
  // which one it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);

  TempDir dir;
  write_file(dir / "c.json",
             "{\"port\": " + std::to_string(port) + ", \"sources\": [{\"type\": \"demo\"}]}");
  const auto result = run_binary({server_binary(), (dir / "c.json").string()},
                                 {{"XDG_STATE_HOME", (dir / "state").string()}});
  ::close(holder);
  // A taken port is a failure at run time, so it gives 1, where a configuration error gives 2.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << result.err;
}

TEST(Startup, TerminationEndsStreamsAndExitsCleanly) {
  ServerFixture fixture(nlohmann::json{{"sources", {{{"type", "demo"}}}}});
  EventStream stream(fixture.port());
  // Waiting for data first proves the stream is established, so the signal meets a server with an
  // open client.
  ASSERT_TRUE(stream.next_data(2s));
  fixture.server().process().signal(SIGTERM);
  // Zero requires an orderly exit within three seconds, although a client is still connected and
  // has not hung up.
  EXPECT_EQ(fixture.server().process().wait_exit(3s), 0);
  EXPECT_TRUE(stream.wait_closed(2s));
}

}  // namespace
}  // namespace sorvane::testing
