#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "collectors/http_fetch.h"
#include "collectors/language_server_process.h"
#include "collectors/reset_alarm.h"
#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Antigravity usage from the running application's local language server.
// While the application is not running the record says so (available: false),
// keeping the last figures.
class AntigravitySource final : public UsageSource {
 public:
  static constexpr std::chrono::seconds kDefaultPoll{20};

  AntigravitySource(RecordSink& sink, Logger& log, std::chrono::milliseconds poll_interval);
  void start() override;

 private:
  struct Endpoint {
    bool https;
    std::uint16_t port;
    bool operator==(const Endpoint&) const = default;
  };

  void poll();
  void try_endpoint(std::size_t index);
  void on_answer(std::size_t index, const HttpAnswer& answer);
  void go_offline(const std::string& why);
  // Fresh figures (`as_of` given) or the last ones shown again.
  void publish(std::optional<Instant> as_of);
  void note(const std::string& state);

  RecordSink& sink_;
  Logger& log_;
  std::chrono::milliseconds poll_interval_;
  HttpFetcher fetcher_;
  MainLoopTimer timer_;
  ResetAlarm reset_alarm_;
  ProviderUsage usage_;
  bool received_ = false;
  std::optional<LanguageServer> server_;
  std::vector<Endpoint> endpoints_;
  std::optional<std::pair<pid_t, Endpoint>> known_endpoint_;
  std::string last_state_;
};

}  // namespace sorvane
