/*
 * Polls the usage endpoint and passes its figures, or the reason there are none, to the feed. A
 * poll reads the credentials, sends one request and ends in on_answer, which sorts the answer by
 * status. Every way a poll can end records an outcome for state() and then arms the timer for the
 * next poll. A failed poll leaves usage_ as it was, so the last good figures survive it.
 */
#include "sources/claude_source.h"

#include "core/json_text.h"
#include "sources/claude_usage.h"

namespace sorvane {
namespace {

constexpr guint kTooManyRequests = 429;  // libsoup names no constant for it
constexpr const char* kSignIn = "sign in to Claude";

}  // namespace

// The poll interval is cut to whole seconds: 1500 ms becomes 1 s. The feed's callback dereferences
// usage_ without a check, so it must not run before on_answer has stored a first answer.
ClaudeSource::ClaudeSource(RecordSink& sink, Logger& log, std::filesystem::path credentials_file,
                           std::string api_base, std::chrono::milliseconds poll_interval)
    : credentials_file_(std::move(credentials_file)),
      usage_url_(std::move(api_base) + "/api/oauth/usage"),
      poll_interval_(std::chrono::duration_cast<std::chrono::seconds>(poll_interval)),
      fetcher_(std::chrono::seconds(20), false),
      feed_(sink, log, Provider::claude,
            [this](Instant now) { return settle_usage(*usage_, now); }) {}

void ClaudeSource::start() { poll(); }

SourceState ClaudeSource::state(Provider, Instant now) const {
  switch (outcome_) {
    // Holds only until the first poll has ended; during later requests the previous outcome stays
    // visible.
    case Outcome::asking:
      return {"Asking the usage service", false};
    case Outcome::signed_out:
      return {credential_problem_ == CredentialProblem::missing   ? "Signed out"
              : credential_problem_ == CredentialProblem::expired ? "Sign-in expired"
                                                                  : "Sign-in file not usable",
              false};
    case Outcome::answered:
      return {"Usage service answered " + age_text(feed_.published_at().value_or(now), now), true};
    case Outcome::no_answer:
      return {"Usage service did not answer", false};
    case Outcome::slow_down:
      return {"Usage service asks to wait", false};
    case Outcome::refused:
      return {"Usage service refused the sign-in", false};
    case Outcome::no_figures:
      return {"Usage service gave no figures", false};
  }
  return {};
}

void ClaudeSource::missing(Outcome outcome, const std::string& reason) {
  outcome_ = outcome;
  feed_.missing(reason);
}

void ClaudeSource::poll() {
  // No new timer is needed here: the request under way ends in on_answer, which schedules the next
  // poll on each of its paths.
  if (fetcher_.busy()) return;
  auto credentials = read_claude_credentials(credentials_file_, to_instant(Clock::now()));
  if (auto* problem = std::get_if<CredentialProblem>(&credentials)) {
    feed_.note(std::string(describe(*problem)) + "; keeping the last figures");
    credential_problem_ = *problem;
    missing(Outcome::signed_out, kSignIn);
    schedule(PollOutcome::no_token);
    return;
  }
  const auto& token = std::get<ClaudeToken>(credentials);
  support::GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, usage_url_.c_str()));
  if (!message) {
    feed_.note("the usage address " + usage_url_ + " is not valid");
    missing(Outcome::no_answer, "bad usage address");
    schedule(PollOutcome::failed);
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  const std::string authorization = "Bearer " + token.access_token.reveal();
  soup_message_headers_append(headers, "Authorization", authorization.c_str());
  soup_message_headers_append(headers, "anthropic-beta", "oauth-2025-04-20");
  soup_message_headers_append(headers, "Accept", "application/json");
  fetcher_.fetch(std::move(message), [this](HttpAnswer answer) { on_answer(answer); });
}

void ClaudeSource::on_answer(const HttpAnswer& answer) {
  if (answer.status == 0) {
    // Counted before schedule(), which passes the count on to next_poll_delay.
    ++failures_in_a_row_;
    feed_.note("usage endpoint unreachable (" + answer.transport_error +
               "); keeping the last figures");
    missing(Outcome::no_answer, "Claude unreachable");
    schedule(PollOutcome::failed);
    return;
  }
  if (answer.status == kTooManyRequests) {
    ++failures_in_a_row_;
    // Retry-After may hold a date instead of a number of seconds, so the current time is needed to
    // get a delay from it.
    const auto retry_after = parse_retry_after(answer.retry_after, to_instant(Clock::now()));
    feed_.note("usage endpoint asks to slow down (HTTP 429); backing off");
    missing(Outcome::slow_down, "rate limited");
    schedule(PollOutcome::rate_limited, retry_after);
    return;
  }
  // A refused login does not raise the failure count; the next poll picks up a renewed token from
  // the file.
  if (answer.status == SOUP_STATUS_UNAUTHORIZED || answer.status == SOUP_STATUS_FORBIDDEN) {
    feed_.note("usage endpoint refused the login (HTTP " + std::to_string(answer.status) +
               "); keeping the last figures until the CLI renews it");
    missing(Outcome::refused, kSignIn);
    schedule(PollOutcome::rejected);
    return;
  }
  std::optional<ProviderUsage> usage;
  // The body is parsed only on 200, with member order kept because parse_claude_usage relies on
  // it. Any other status shares the failure path below with a 200 that holds no figures.
  if (answer.status == SOUP_STATUS_OK) usage = parse_claude_usage(parse_ordered_json(answer.body));
  if (!usage) {
    ++failures_in_a_row_;
    feed_.note(
        answer.status == SOUP_STATUS_OK
            ? std::string("unexpected answer from the usage endpoint; keeping the last figures")
            : "usage endpoint answered HTTP " + std::to_string(answer.status) +
                  "; keeping the last figures");
    missing(Outcome::no_figures,
            answer.status == SOUP_STATUS_OK ? "unexpected answer" : "Claude error");
    schedule(PollOutcome::failed);
    return;
  }
  failures_in_a_row_ = 0;
  feed_.note("usage figures received");
  feed_.clamp(*usage, "usage figures outside 0..100 from the usage endpoint");
  // The feed's callback reads usage_, so the clamped figures must be stored before publish() is
  // called.
  usage_ = std::move(usage);
  outcome_ = Outcome::answered;
  feed_.publish();
  schedule(PollOutcome::ok);
}

// The timer fires once and is armed when a poll ends, so the delay runs from that end and not from
// the poll's start.
void ClaudeSource::schedule(PollOutcome outcome, std::optional<std::chrono::seconds> retry_after) {
  const auto delay = next_poll_delay(outcome, retry_after, failures_in_a_row_, poll_interval_);
  timer_.start_once(delay, [this] { poll(); });
}

}  // namespace sorvane
