/*
 * Polls a local language server over HTTP and hands its quotas to the feed. A poll finds the
 * process, lists candidate endpoints and tries them one at a time: try_endpoint() sends,
 * on_answer() publishes or moves on to the next index, and running past the end means offline.
 * Usage from the last good answer is kept while the server is away.
 */
#include "sources/antigravity_source.h"

#include <unistd.h>

#include <algorithm>

#include "core/json_text.h"
#include "sources/antigravity_status.h"

namespace sorvane {
namespace {

constexpr const char* kUserStatusPath = "/exa.language_server_pb.LanguageServerService/GetUserStatus";

}  // namespace

AntigravitySource::AntigravitySource(RecordSink& sink, Logger& log,
                                     std::chrono::milliseconds poll_interval)
    : poll_interval_(poll_interval),
      // The server's certificate is self-signed; the port is trusted because
      // /proc shows it held by the user's own language server process.
      fetcher_(std::chrono::seconds(3), true),
      feed_(sink, log, Provider::antigravity,
            [this](Instant now) { return settle_usage(usage_, now); }) {}

void AntigravitySource::start() {
  poll();
  timer_.start_repeating(poll_interval_, [this] { poll(); });
}

SourceState AntigravitySource::state(Provider, Instant) const {
  if (!server_) return {"Not running", false};
  if (!answering_) return {"Running but not answering", false};
  return {"Running", true};
}

void AntigravitySource::poll() {
  // A round of attempts can outlast the interval. Polling again would rebuild endpoints_ and
  // server_ while a pending answer still refers to them by index.
  if (fetcher_.busy()) return;
  server_ = find_language_server("/proc", ::getuid());
  if (!server_) {
    go_offline("not running");
    return;
  }
  endpoints_.clear();
  // The endpoint that last answered goes first, but only for the same pid, as a restarted process
  // may listen elsewhere.
  if (known_endpoint_ && known_endpoint_->first == server_->pid) endpoints_.push_back(known_endpoint_->second);
  for (std::uint16_t port : server_->listening_ports) {
    // Ports 5000 and 5001 give https 5000, http 5000, https 5001, http 5001. The search keeps the
    // remembered endpoint from being tried twice.
    for (bool https : {true, false}) {
      const Endpoint endpoint{https, port};
      if (std::find(endpoints_.begin(), endpoints_.end(), endpoint) == endpoints_.end())
        endpoints_.push_back(endpoint);
    }
  }
  // Tried last, and over plain HTTP only.
  if (const auto port = server_->args.extension_server_port) {
    const Endpoint endpoint{false, *port};
    if (std::find(endpoints_.begin(), endpoints_.end(), endpoint) == endpoints_.end())
      endpoints_.push_back(endpoint);
  }
  try_endpoint(0);
}

void AntigravitySource::try_endpoint(std::size_t index) {
  if (index >= endpoints_.size()) {
    known_endpoint_.reset();
    go_offline("its language server is running but did not answer");
    return;
  }
  const Endpoint& endpoint = endpoints_[index];
  const std::string url = std::string(endpoint.https ? "https" : "http") + "://127.0.0.1:" +
                          std::to_string(endpoint.port) + kUserStatusPath;
  support::GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_POST, url.c_str()));
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  soup_message_headers_append(headers, "Connect-Protocol-Version", "1");
  soup_message_headers_append(headers, "X-Codeium-Csrf-Token", server_->args.csrf_token.reveal().c_str());
  const std::string body = antigravity_status_request().dump();
  support::GBytesPtr body_bytes(g_bytes_new(body.data(), body.size()));
  soup_message_set_request_body_from_bytes(message.get(), "application/json", body_bytes.get());
  fetcher_.fetch(std::move(message), [this, index](HttpAnswer answer) { on_answer(index, answer); });
}

void AntigravitySource::on_answer(std::size_t index, const HttpAnswer& answer) {
  std::optional<ProviderUsage> usage;
  if (answer.status == SOUP_STATUS_OK)
    usage = antigravity_usage(parse_json(answer.body), to_instant(Clock::now()));
  // A status other than 200, a body that is not JSON and one without readable quotas all count as
  // no answer here.
  if (!usage) {
    try_endpoint(index + 1);
    return;
  }
  known_endpoint_ = {server_->pid, endpoints_[index]};
  feed_.note("reading quotas from its language server");
  usage_ = std::move(*usage);
  received_ = true;
  answering_ = true;
  feed_.publish();
}

void AntigravitySource::go_offline(const std::string& why) {
  feed_.note(why);
  answering_ = false;
  // Marked on the kept usage, so the next record built from it says unavailable beside the last
  // figures.
  usage_.available = false;
  feed_.missing("open Antigravity");
  // Before a first good answer there are no figures to show again.
  if (received_) feed_.reshow();
}

}  // namespace sorvane
