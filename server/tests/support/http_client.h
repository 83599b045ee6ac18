#pragma once
// A raw HTTP/1.1 client over loopback sockets, so that tests see exactly what
// goes over the wire (framing, headers, chunks). Every read has a deadline.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvane::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// A TCP connection to 127.0.0.1:port (close-on-exec), or -1 when nothing accepts it.
int connect_loopback(std::uint16_t port, std::optional<int> receive_buffer_bytes = std::nullopt);

// Host defaults to 127.0.0.1:port unless `headers` names one.
HttpResponse http_request(std::uint16_t port, const std::string& method, const std::string& path,
                          const Headers& headers = {},
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

// An open event stream, read block by block ("\n\n"-separated).
class EventStream {
 public:
  EventStream(std::uint16_t port, const Headers& headers = {},
              std::optional<int> receive_buffer_bytes = std::nullopt, bool read_head = true);
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;
  ~EventStream();

  const HttpResponse& head() const { return head_; }
  // The next raw block (data event or comment), without its blank line.
  std::optional<std::string> next_block(std::chrono::milliseconds timeout);
  struct Event {
    std::string type;  // "message" unless the event names its own
    std::string data;  // data lines joined by "\n", as clients do
  };
  // The next event, comments skipped.
  std::optional<Event> next_event(std::chrono::milliseconds timeout);
  // The data of the next "message" event: what a page's onmessage sees.
  std::optional<std::string> next_data(std::chrono::milliseconds timeout);
  // Reads and discards until the server closes the stream; true if it did in time.
  bool wait_closed(std::chrono::milliseconds timeout);

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);
  bool decode_chunks();

  int fd_ = -1;
  HttpResponse head_;
  std::string raw_;      // bytes not yet decoded
  std::string decoded_;  // event-stream text not yet returned
  bool closed_ = false;
};

}  // namespace sorvane::testing
