#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/http_fetch.h"
#include "sources/language_server_process.h"
#include "sources/provider_feed.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Antigravity usage from the running application's local language server.
// While the application is not running the record says so (available: false),
// keeping the last figures.
class AntigravitySource final : public UsageSource {
 public:
  AntigravitySource(RecordSink& sink, Logger& log, std::chrono::milliseconds poll_interval);
  void start() override;
  SourceState state(Provider provider, Instant now) const override;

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

  std::chrono::milliseconds poll_interval_;
  HttpFetcher fetcher_;
  MainLoopTimer timer_;
  ProviderUsage usage_;
  ProviderFeed feed_;
  bool received_ = false;
  bool answering_ = false;
  std::optional<LanguageServer> server_;
  std::vector<Endpoint> endpoints_;
  std::optional<std::pair<pid_t, Endpoint>> known_endpoint_;
};

}  // namespace sorvane
