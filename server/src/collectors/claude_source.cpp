/*
 * Polls the usage endpoint through a chain of one-shot timers: poll reads the login and sends the
 * request, on_answer sorts the reply, and both set the next timer through schedule. A failure
 * reports a reason to the sink and leaves usage_ alone, so the last good figures survive it. Good
 * figures are stored in usage_ and published, and the reset alarm publishes them again when a
 * window runs out.
 */
#include "collectors/claude_source.h"

#include <algorithm>

#include "collectors/claude_credentials.h"
#include "collectors/claude_usage.h"
#include "core/json_text.h"
#include "core/log.h"
#include "snapshot/share_range.h"

namespace sorvane {
namespace {

constexpr guint kTooManyRequests = 429;  // libsoup names no constant for it
constexpr const char* kSignIn = "sign in to Claude";

}  // namespace

// The interval is cut to whole seconds and raised to at least kDefaultPoll: 90,500 ms becomes 90
// s, while 10 s or zero becomes 60 s.
ClaudeSource::ClaudeSource(RecordSink& sink, Logger& log, std::filesystem::path credentials_file,
                           std::string api_base, std::chrono::milliseconds poll_interval)
    : sink_(sink),
      log_(log),
      credentials_file_(std::move(credentials_file)),
      usage_url_(std::move(api_base) + "/api/oauth/usage"),
      poll_interval_(std::max(kDefaultPoll, std::chrono::duration_cast<std::chrono::seconds>(poll_interval))),
      fetcher_(std::chrono::seconds(20), false) {}

void ClaudeSource::start() { poll(); }

// The whole text is compared, so HTTP 500 followed by 502 logs twice, while a repeated 500 logs
// once.
void ClaudeSource::note(const std::string& state) {
  // One line per change of state, not one a minute.
  if (state == last_state_) return;
  last_state_ = state;
  log_.info("claude: " + state);
}

void ClaudeSource::poll() {
  // Returning without a timer keeps the chain alive, because the request in flight ends in
  // on_answer, which schedules the next poll.
  if (fetcher_.busy()) return;
  auto credentials = read_claude_credentials(credentials_file_, to_instant(Clock::now()));
  if (auto* problem = std::get_if<CredentialProblem>(&credentials)) {
    note(std::string(describe(*problem)) + "; keeping the last figures");
    missing(kSignIn);
    schedule(PollOutcome::no_token);
    return;
  }
  const auto& token = std::get<ClaudeToken>(credentials);
  support::GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, usage_url_.c_str()));
  // libsoup returns null for an address it cannot parse.
  if (!message) {
    note("the usage address " + usage_url_ + " is not valid");
    missing("bad usage address");
    schedule(PollOutcome::failed);
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  const std::string authorization = "Bearer " + token.access_token.reveal();
  soup_message_headers_append(headers, "Authorization", authorization.c_str());
  soup_message_headers_append(headers, "anthropic-beta", "oauth-2025-04-20");
  soup_message_headers_append(headers, "Accept", "application/json");
  // Capturing this is sound because fetcher_ is a member: its destructor detaches the request, and
  // the callback is then skipped.
  fetcher_.fetch(std::move(message), [this](HttpAnswer answer) { on_answer(answer); });
}

void ClaudeSource::on_answer(const HttpAnswer& answer) {
  // The fetcher fills in a status only when the transfer succeeded, so 0 stands for a transport
  // error.
  if (answer.status == 0) {
    ++failures_in_a_row_;
    note("usage endpoint unreachable (" + answer.transport_error + "); keeping the last figures");
    missing("Claude unreachable");
    schedule(PollOutcome::failed);
    return;
  }
  if (answer.status == kTooManyRequests) {
    ++failures_in_a_row_;
    // Retry-After may be a number of seconds or a date, and a date needs the current time to
    // become a delay.
    const auto retry_after = parse_retry_after(answer.retry_after, to_instant(Clock::now()));
    note("usage endpoint asks to slow down (HTTP 429); backing off");
    missing("rate limited");
    schedule(PollOutcome::rate_limited, retry_after);
    return;
  }
  if (answer.status == SOUP_STATUS_UNAUTHORIZED || answer.status == SOUP_STATUS_FORBIDDEN) {
    note("usage endpoint refused the login (HTTP " + std::to_string(answer.status) +
         "); keeping the last figures until the CLI renews it");
    missing(kSignIn);
    schedule(PollOutcome::rejected);
    return;
  }
  std::optional<ProviderUsage> usage;
  if (answer.status == SOUP_STATUS_OK) usage = parse_claude_usage(parse_ordered_json(answer.body));
  // Empty either because the status was not 200 or because a 200 answer held no usable window;
  // both count as failures.
  if (!usage) {
    ++failures_in_a_row_;
    note(answer.status == SOUP_STATUS_OK
             ? std::string("unexpected answer from the usage endpoint; keeping the last figures")
             : "usage endpoint answered HTTP " + std::to_string(answer.status) +
                   "; keeping the last figures");
    missing(answer.status == SOUP_STATUS_OK ? "unexpected answer" : "Claude error");
    schedule(PollOutcome::failed);
    return;
  }
  failures_in_a_row_ = 0;
  note("usage figures received");
  const bool out_of_range = clamp_shares(*usage);
  // Warns when the figures go out of range and stays quiet until they have been in range once.
  if (out_of_range && !reported_out_of_range_)
    log_.warn("claude: usage figures outside 0..100 from the usage endpoint; shown clamped");
  reported_out_of_range_ = out_of_range;
  usage_ = std::move(usage);
  publish(to_instant(Clock::now()));
  schedule(PollOutcome::ok);
}

void ClaudeSource::schedule(PollOutcome outcome, std::optional<std::chrono::seconds> retry_after) {
  const auto delay = next_poll_delay(outcome, retry_after, failures_in_a_row_, poll_interval_);
  timer_.start_once(delay, [this] { poll(); });
}

// Needs usage_ to be set, which holds because the alarm is first armed here, after on_answer has
// stored the figures. usage_ stays unsettled, so each call settles it afresh for the current time.
void ClaudeSource::publish(std::optional<Instant> as_of) {
  const ProviderUsage usage = settle_usage(*usage_, to_instant(Clock::now()));
  if (as_of)
    sink_.publish(Provider::claude, record_json(Provider::claude, usage), *as_of);
  else
    sink_.reshow(Provider::claude, record_json(Provider::claude, usage));
  reset_alarm_.arm(earliest_reset(usage), [this] { publish(std::nullopt); });
}

void ClaudeSource::missing(const std::string& reason) { sink_.report_missing(Provider::claude, reason); }

}  // namespace sorvane
