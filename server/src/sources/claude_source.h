#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/main_loop_timer.h"
#include "snapshot/snapshot_model.h"
#include "sources/claude_credentials.h"
#include "sources/http_fetch.h"
#include "sources/poll_schedule.h"
#include "sources/provider_feed.h"
#include "sources/usage_source.h"

namespace sorvane {

class Logger;

// Claude subscription usage from the endpoint the Claude Code CLI's login can
// read. The token is read afresh for every request and sent nowhere else.
class ClaudeSource final : public UsageSource {
 public:
  ClaudeSource(RecordSink& sink, Logger& log, std::filesystem::path credentials_file,
               std::string api_base, std::chrono::milliseconds poll_interval);
  void start() override;
  SourceState state(Provider provider, Instant now) const override;

 private:
  // How the last poll ended, for a person.
  enum class Outcome { asking, signed_out, answered, no_answer, slow_down, refused, no_figures };

  void poll();
  void on_answer(const HttpAnswer& answer);
  void schedule(PollOutcome outcome, std::optional<std::chrono::seconds> retry_after = std::nullopt);
  void missing(Outcome outcome, const std::string& reason);

  std::filesystem::path credentials_file_;
  std::string usage_url_;
  std::chrono::seconds poll_interval_;
  HttpFetcher fetcher_;
  MainLoopTimer timer_;
  std::optional<ProviderUsage> usage_;
  ProviderFeed feed_;
  int failures_in_a_row_ = 0;
  Outcome outcome_ = Outcome::asking;
  CredentialProblem credential_problem_ = CredentialProblem::missing;
};

}  // namespace sorvane
