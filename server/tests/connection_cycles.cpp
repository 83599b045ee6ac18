// Connection cycles against sorvane-server: every connection a client opens and
// closes must give its descriptor back. Run as a CTest test: it asserts
// descriptor counts, not times.
//
//   connection-cycles [--cycles N] [--streams N]
//
// Each cycle is one video range request on its own connection: half of them
// ask to keep the connection alive and are closed by the client after the
// answer (the way a media element drops a connection), half ask for it to be
// closed. Then streams are opened and closed. At the end the server must hold
// no more descriptors than after its first answer.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

using namespace sorvane::testing;

namespace {

std::size_t descriptors_of(pid_t pid) {
  std::size_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
       !error && it != end; it.increment(error))
    ++count;
  return count;
}

// Reads one answer: its head, then as many body bytes as Content-Length says
// (or up to `body_limit` for a stream). False on a timeout or a broken answer.
bool read_answer(int fd, std::size_t body_limit) {
  std::string got;
  std::size_t wanted = std::string::npos;
  while (true) {
    if (wanted == std::string::npos) {
      const auto head_end = got.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const auto length = got.find("Content-Length: ");
        const std::size_t body = length == std::string::npos || length > head_end
                                     ? body_limit
                                     : std::stoul(got.substr(length + 16));
        wanted = head_end + 4 + std::min(body, body_limit);
      }
    }
    if (wanted != std::string::npos && got.size() >= wanted) return true;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    char buffer[16384];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return wanted != std::string::npos && got.size() >= wanted;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

bool cycle(std::uint16_t port, const std::string& request, std::size_t body_limit) {
  const int fd = sorvane::testing::connect_loopback(port);
  if (fd < 0) return false;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const bool ok = read_answer(fd, body_limit);
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int cycles = 10000, streams = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--cycles") cycles = std::stoi(argv[i + 1]);
    if (name == "--streams") streams = std::stoi(argv[i + 1]);
  }
  TempDir dir;
  write_file(dir / "video.mp4", std::string(256 * 1024, 'v'));
  write_file(dir / "config.json", nlohmann::json{{"port", 0},
                                                 {"video", (dir / "video.mp4").string()},
                                                 {"keepalive_seconds", 3600},
                                                 {"sources", {{{"type", "demo"}}}}}
                                      .dump());
  ServerProcess server(dir / "config.json", dir.path());
  const std::uint16_t port = server.port();
  const pid_t pid = server.process().pid();

  const std::string keep_alive =
      "GET /liquid-loop.mp4?v=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=1000-9999\r\n\r\n";
  const std::string closing =
      "GET /liquid-loop.mp4?v=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=-4096\r\nConnection: close\r\n\r\n";
  const std::string stream =
      "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: quenbry://localhost\r\n\r\n";

  if (!cycle(port, closing, SIZE_MAX)) {
    std::fprintf(stderr, "the server did not answer\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::size_t at_start = descriptors_of(pid);

  int failed = 0;
  for (int i = 0; i < cycles; ++i) failed += !cycle(port, i % 2 ? keep_alive : closing, SIZE_MAX);
  for (int i = 0; i < streams; ++i) failed += !cycle(port, stream, 1);  // head and the first bytes

  // Closed connections are noticed on the server's next turns: give it a moment.
  std::size_t at_end = descriptors_of(pid);
  for (int wait = 0; wait < 100 && at_end > at_start; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    at_end = descriptors_of(pid);
  }
  std::printf("%d request cycles and %d stream cycles, %d failed; descriptors %zu at start, %zu at end\n", cycles,
              streams, failed, at_start, at_end);
  if (failed > 0 || at_end > at_start) {
    std::fprintf(stderr, "FAILED: %s\n", failed > 0 ? "requests failed" : "descriptors leaked");
    return 1;
  }
  return 0;
}
