#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace sorvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

int connect_or_throw(std::uint16_t port, std::optional<int> receive_buffer_bytes = std::nullopt) {
  const int fd = connect_loopback(port, receive_buffer_bytes);
  if (fd < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
  return fd;
}

std::string request_text(std::uint16_t port, const std::string& method, const std::string& path,
                         const Headers& headers, bool close) {
  std::string text = method + " " + path + " HTTP/1.1\r\n";
  const bool has_host = std::any_of(headers.begin(), headers.end(),
                                    [](const auto& h) { return h.first == "Host"; });
  if (!has_host) text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  if (close) text += "Connection: close\r\n";
  return text + "\r\n";
}

void send_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    sent += static_cast<std::size_t>(n);
  }
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long>(0, left.count()));
}

// Appends what arrives before the deadline; false at end of stream or timeout.
bool receive(int fd, std::string& into, Clock::time_point deadline) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, remaining_ms(deadline)) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Parses the status line and headers from the front of `raw`, removing them.
bool parse_head(std::string& raw, HttpResponse& response) {
  const auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  const std::string head = raw.substr(0, end);
  raw.erase(0, end + 4);
  std::size_t line_start = 0;
  bool first = true;
  while (line_start <= head.size()) {
    auto line_end = head.find("\r\n", line_start);
    if (line_end == std::string::npos) line_end = head.size();
    const std::string line = head.substr(line_start, line_end - line_start);
    if (first) {
      response.status = std::stoi(line.substr(line.find(' ') + 1, 3));
      first = false;
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      response.headers[lower(line.substr(0, colon))] = value;
    }
    line_start = line_end + 2;
  }
  return true;
}

// Decodes complete chunks from the front of `raw` into `out`; true at the last chunk.
bool decode_chunked(std::string& raw, std::string& out) {
  while (true) {
    const auto line_end = raw.find("\r\n");
    if (line_end == std::string::npos) return false;
    const std::size_t size = std::stoul(raw.substr(0, line_end), nullptr, 16);
    if (size == 0) return true;
    if (raw.size() < line_end + 2 + size + 2) return false;
    out.append(raw, line_end + 2, size);
    raw.erase(0, line_end + 2 + size + 2);
  }
}

}  // namespace

int connect_loopback(std::uint16_t port, std::optional<int> receive_buffer_bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receive_buffer_bytes)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &*receive_buffer_bytes, sizeof(int));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

HttpResponse http_request(std::uint16_t port, const std::string& method, const std::string& path,
                          const Headers& headers, std::chrono::milliseconds timeout) {
  const int fd = connect_or_throw(port);
  const auto deadline = Clock::now() + timeout;
  std::string raw;
  try {
    send_all(fd, request_text(port, method, path, headers, true));
    while (receive(fd, raw, deadline)) {
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  HttpResponse response;
  if (!parse_head(raw, response)) throw std::runtime_error("no HTTP response for " + path);
  if (lower(response.header("transfer-encoding")) == "chunked") {
    decode_chunked(raw, response.body);
  } else {
    response.body = raw;
  }
  return response;
}

EventStream::EventStream(std::uint16_t port, const Headers& headers,
                         std::optional<int> receive_buffer_bytes, bool read_head)
    : fd_(connect_or_throw(port, receive_buffer_bytes)) {
  send_all(fd_, request_text(port, "GET", "/api/stream", headers, false));
  if (!read_head) return;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!parse_head(raw_, head_)) {
    if (!receive(fd_, raw_, deadline)) throw std::runtime_error("no stream response");
  }
}

EventStream::~EventStream() { ::close(fd_); }

bool EventStream::decode_chunks() {
  if (decode_chunked(raw_, decoded_)) closed_ = true;
  return true;
}

bool EventStream::fill(Clock::time_point deadline) {
  if (closed_) return false;
  if (!receive(fd_, raw_, deadline)) {
    if (remaining_ms(deadline) > 0) closed_ = true;
    return false;
  }
  decode_chunks();
  return true;
}

std::optional<std::string> EventStream::next_block(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  decode_chunks();
  while (true) {
    // A comment line stands alone; an event ends at its blank line.
    if (!decoded_.empty() && decoded_[0] == ':') {
      const auto end = decoded_.find('\n');
      if (end != std::string::npos) {
        std::string block = decoded_.substr(0, end);
        decoded_.erase(0, end + 1);
        if (!decoded_.empty() && decoded_[0] == '\n') decoded_.erase(0, 1);
        return block;
      }
    } else if (const auto end = decoded_.find("\n\n"); end != std::string::npos) {
      std::string block = decoded_.substr(0, end);
      decoded_.erase(0, end + 2);
      return block;
    }
    if (!fill(deadline)) return std::nullopt;
  }
}

std::optional<EventStream::Event> EventStream::next_event(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (auto block = next_block(std::chrono::duration_cast<std::chrono::milliseconds>(
             deadline - Clock::now()))) {
    if (block->empty() || (*block)[0] == ':') continue;
    Event event{"message", {}};
    std::size_t start = 0;
    bool first = true;
    while (start <= block->size()) {
      auto end = block->find('\n', start);
      if (end == std::string::npos) end = block->size();
      const std::string line = block->substr(start, end - start);
      const auto value_of = [&line](std::size_t prefix) {
        std::string value = line.substr(prefix);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        return value;
      };
      if (line.rfind("data:", 0) == 0) {
        if (!first) event.data += "\n";
        event.data += value_of(5);
        first = false;
      } else if (line.rfind("event:", 0) == 0) {
        event.type = value_of(6);
      }
      start = end + 1;
    }
    return event;
  }
  return std::nullopt;
}

std::optional<std::string> EventStream::next_data(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (auto event = next_event(
             std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    if (event->type == "message") return event->data;
  }
  return std::nullopt;
}

bool EventStream::wait_closed(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!closed_ && remaining_ms(deadline) > 0) {
    if (!receive(fd_, raw_, deadline)) {
      if (remaining_ms(deadline) > 0) closed_ = true;
      break;
    }
    raw_.clear();  // only the end matters here
  }
  return closed_;
}

}  // namespace sorvane::testing
