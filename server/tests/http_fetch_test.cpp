// The collectors' HTTP client against peers that never stop sending or send
// too slowly: the exchange ends with a reason instead of eating memory or time.
#include "sources/http_fetch.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <thread>

namespace sorvane {
namespace {

using namespace std::chrono_literals;

// Accepts one connection and answers its request by `answer`.
class RawPeer {
 public:
  // Returns when done or when the client has gone (send_text answers false then).
  using Answer = std::function<void(int fd, const std::atomic<bool>& stopping)>;
  explicit RawPeer(Answer answer) : answer_(std::move(answer)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listen_fd_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(listen_fd_, nullptr, nullptr);
      if (client < 0) return;
      char request[4096];
      (void)::recv(client, request, sizeof request, 0);
      answer_(client, stopping_);
      // Whether the client let go of the connection: it reads nothing more, so
      // the end shows as a reset or an end of input.
      for (int i = 0; i < 100 && !stopping_ && !client_gone_; ++i) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
          char byte;
          client_gone_ = ::recv(client, &byte, 1, MSG_DONTWAIT) <= 0;
        }
      }
      ::close(client);
    });
  }
  ~RawPeer() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    ::close(listen_fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/oauth/usage"; }
  bool client_gone() const { return client_gone_; }

 private:
  Answer answer_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> client_gone_{false};
  std::thread thread_;
};

void run_main_loop_until(const std::function<bool()>& done, std::chrono::seconds at_most) {
  const auto give_up = std::chrono::steady_clock::now() + at_most;
  while (!done() && std::chrono::steady_clock::now() < give_up) {
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(5ms);
  }
}

HttpAnswer fetch_once(HttpFetcher& fetcher, const std::string& url) {
  std::optional<HttpAnswer> answer;
  fetcher.fetch(support::GObjectPtr<SoupMessage>(soup_message_new("GET", url.c_str())),
                [&](HttpAnswer got) { answer = std::move(got); });
  // Bounded, so that a fault fails the test instead of hanging it.
  run_main_loop_until([&] { return answer.has_value(); }, 20s);
  return answer.value_or(HttpAnswer{0, "the fetch never ended", {}, {}});
}

// False once the client is gone (or the peer is stopping).
bool send_text(int fd, const std::string& text, const std::atomic<bool>& stopping) {
  std::size_t sent = 0;
  while (sent < text.size() && !stopping) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EAGAIN) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return !stopping;
}

TEST(HttpFetch, AnEndlessAnswerIsCutAtTheByteBound) {
  RawPeer peer([](int fd, const std::atomic<bool>& stopping) {
    send_text(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n", stopping);
    const std::string block(64 * 1024, ' ');
    while (send_text(fd, block, stopping)) {
    }
  });
  HttpFetcher fetcher(10s, false);
  const HttpAnswer answer = fetch_once(fetcher, peer.url());
  EXPECT_EQ(answer.status, 0u);
  EXPECT_NE(answer.transport_error.find("larger than 1048576 bytes"), std::string::npos) << answer.transport_error;
  // And the connection is let go, not held unread.
  run_main_loop_until([&] { return peer.client_gone(); }, 5s);
  EXPECT_TRUE(peer.client_gone());
}

TEST(HttpFetch, ATricklingAnswerEndsAtTheDeadline) {
  RawPeer peer([](int fd, const std::atomic<bool>& stopping) {
    send_text(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", stopping);
    // A byte now and then: never idle long enough for an idle timeout.
    while (send_text(fd, "{", stopping)) std::this_thread::sleep_for(200ms);
  });
  HttpFetcher fetcher(2s, false);
  const HttpAnswer answer = fetch_once(fetcher, peer.url());
  EXPECT_EQ(answer.status, 0u);
  EXPECT_NE(answer.transport_error.find("no complete answer within 2 s"), std::string::npos)
      << answer.transport_error;
  run_main_loop_until([&] { return peer.client_gone(); }, 5s);
  EXPECT_TRUE(peer.client_gone());
}

TEST(HttpFetch, AnOrdinaryAnswerIsReadWhole) {
  const std::string body = R"({"five_hour": {"utilization": 37.0}})";
  RawPeer peer([&](int fd, const std::atomic<bool>& stopping) {
    send_text(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nRetry-After: 60\r\nConnection: close\r\n\r\n" + body, stopping);
  });
  HttpFetcher fetcher(5s, false);
  const HttpAnswer answer = fetch_once(fetcher, peer.url());
  EXPECT_EQ(answer.status, 200u) << answer.transport_error;
  EXPECT_EQ(answer.body, body);
  EXPECT_EQ(answer.retry_after, "60");
}

}  // namespace
}  // namespace sorvane
