#pragma once
// A tiny HTTP server on a loopback port, run on its own thread, for standing in
// for remote endpoints. It records every request it gets.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane::testing {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct CannedResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class FakeHttpEndpoint {
 public:
  using Handler = std::function<CannedResponse(const RecordedRequest&)>;

  explicit FakeHttpEndpoint(Handler handler);
  FakeHttpEndpoint(const FakeHttpEndpoint&) = delete;
  FakeHttpEndpoint& operator=(const FakeHttpEndpoint&) = delete;
  ~FakeHttpEndpoint();

  std::uint16_t port() const { return port_; }
  std::vector<RecordedRequest> requests() const;
  void set_handler(Handler handler);

 private:
  void serve();
  void answer(int client);

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::thread thread_;
};

}  // namespace sorvane::testing
