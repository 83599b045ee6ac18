/*
 * Polls a local language server for usage figures on a main loop timer. Each poll finds the
 * process, lists candidate endpoints and tries them one at a time: on_answer either publishes the
 * figures or moves on to the next index. When the process is absent or the list runs out,
 * go_offline reports that and shows the last figures again. The steps share server_ and
 * endpoints_, which must stay unchanged while a request is pending.
 */
#include "collectors/antigravity_source.h"

#include <unistd.h>

#include <algorithm>

#include "collectors/antigravity_status.h"
#include "core/json_text.h"
#include "core/log.h"

namespace sorvane {
namespace {

constexpr const char* kUserStatusPath = "/exa.language_server_pb.LanguageServerService/GetUserStatus";

}  // namespace

AntigravitySource::AntigravitySource(RecordSink& sink, Logger& log, std::chrono::milliseconds poll_interval)
    : sink_(sink),
      log_(log),
      poll_interval_(poll_interval.count() > 0 ? poll_interval : std::chrono::milliseconds(kDefaultPoll)),
      // The server's certificate is self-signed; the port is trusted because
      // /proc shows it held by the user's own language server process.
      fetcher_(std::chrono::seconds(3), true) {}

void AntigravitySource::start() {
  poll();
  timer_.start_repeating(poll_interval_, [this] { poll(); });
}

// Logs changes of state only, so repeated polls with the same outcome do not fill the log.
void AntigravitySource::note(const std::string& state) {
  if (state == last_state_) return;
  last_state_ = state;
  log_.info("antigravity: " + state);
}

void AntigravitySource::poll() {
  // The pending callback holds an index into endpoints_, which a new poll would rebuild under it.
  if (fetcher_.busy()) return;
  server_ = find_language_server("/proc", ::getuid());
  if (!server_) {
    go_offline("not running");
    return;
  }
  endpoints_.clear();
  // The endpoint that last answered goes first, but only for the same pid, since a restarted
  // server may listen elsewhere.
  if (known_endpoint_ && known_endpoint_->first == server_->pid) endpoints_.push_back(known_endpoint_->second);
  for (std::uint16_t port : server_->listening_ports) {
    for (bool https : {true, false}) {
      const Endpoint endpoint{https, port};
      // Skips the remembered endpoint, already at the front. With port 4000 and http remembered,
      // the order is http 4000, then https 4000.
      if (std::find(endpoints_.begin(), endpoints_.end(), endpoint) == endpoints_.end())
        endpoints_.push_back(endpoint);
    }
  }
  if (const auto port = server_->args.extension_server_port) {
    const Endpoint endpoint{false, *port};
    if (std::find(endpoints_.begin(), endpoints_.end(), endpoint) == endpoints_.end())
      endpoints_.push_back(endpoint);
  }
  try_endpoint(0);
}

void AntigravitySource::try_endpoint(std::size_t index) {
  // Running out of candidates also forgets the remembered endpoint, so the next poll starts from
  // the plain port order.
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
  // An OK status is not enough: a body that yields no usage counts as a failed endpoint too.
  if (answer.status == SOUP_STATUS_OK)
    usage = antigravity_usage(parse_json(answer.body), to_instant(Clock::now()));
  if (!usage) {
    try_endpoint(index + 1);
    return;
  }
  known_endpoint_ = {server_->pid, endpoints_[index]};
  note("reading quotas from its language server");
  usage_ = std::move(*usage);
  received_ = true;
  publish(to_instant(Clock::now()));
}

// Only the availability flag changes; the figures stay in usage_. Before any answer has arrived
// there is nothing to show again, so only the missing report goes out.
void AntigravitySource::go_offline(const std::string& why) {
  note(why);
  usage_.available = false;
  sink_.report_missing(Provider::antigravity, "open Antigravity");
  if (received_) publish(std::nullopt);
}

// Settles a copy for the current time and leaves usage_ as received. The alarm then calls back
// without a time, so the figures are settled anew at the earliest reset and reshown rather than
// passed off as fresh.
void AntigravitySource::publish(std::optional<Instant> as_of) {
  const ProviderUsage shown = settle_usage(usage_, to_instant(Clock::now()));
  if (as_of)
    sink_.publish(Provider::antigravity, record_json(Provider::antigravity, shown), *as_of);
  else
    sink_.reshow(Provider::antigravity, record_json(Provider::antigravity, shown));
  reset_alarm_.arm(earliest_reset(shown), [this] { publish(std::nullopt); });
}

}  // namespace sorvane
