#include "sources/http_fetch.h"

#include <cstring>

namespace sorvane {
namespace {

constexpr gsize kReadBytes = 64 * 1024;

gboolean accept_loopback_certificate(SoupMessage* message, GTlsCertificate*, GTlsCertificateFlags,
                                     gpointer) {
  const char* host = g_uri_get_host(soup_message_get_uri(message));
  return host && std::strcmp(host, "127.0.0.1") == 0;
}

}  // namespace

struct HttpFetcher::Pending {
  HttpFetcher* owner;
  support::GObjectPtr<SoupMessage> message;
  support::GObjectPtr<GCancellable> cancellable;
  Done done;
  support::GObjectPtr<GInputStream> body;
  std::string received;
  std::string refusal;  // why the answer was given up, once it was
  guint deadline = 0;
};

HttpFetcher::HttpFetcher(std::chrono::seconds timeout, bool trust_loopback_certificates)
    : timeout_(timeout),
      // libsoup's own timeout counts idle time only; it still ends a silent peer early.
      session_(soup_session_new_with_options("timeout", static_cast<guint>(timeout.count()),
                                             "user-agent", "sorvane-server", nullptr)),
      trust_loopback_certificates_(trust_loopback_certificates) {}

HttpFetcher::~HttpFetcher() {
  if (pending_) {
    pending_->owner = nullptr;
    g_cancellable_cancel(pending_->cancellable.get());
  }
}

void HttpFetcher::fetch(support::GObjectPtr<SoupMessage> message, Done done) {
  if (trust_loopback_certificates_)
    g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(accept_loopback_certificate), nullptr);
  auto owned = std::make_unique<Pending>(Pending{this, std::move(message),
                                                  support::GObjectPtr<GCancellable>(g_cancellable_new()),
                                                  std::move(done), {}, {}, {}});
  Pending* pending = owned.get();
  pending_ = pending;
  pending->deadline = g_timeout_add(static_cast<guint>(std::chrono::milliseconds(timeout_).count()),
                                    &HttpFetcher::on_deadline, pending);
  // The exchange owns it from here on: finish() takes it back, whichever way the exchange ends.
  soup_session_send_async(session_.get(), pending->message.get(), G_PRIORITY_DEFAULT,
                          pending->cancellable.get(), &HttpFetcher::on_sent, owned.release());
}

gboolean HttpFetcher::on_deadline(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->deadline = 0;
  const auto seconds = pending->owner ? pending->owner->timeout_.count() : 0;
  give_up(pending, "no complete answer within " + std::to_string(seconds) + " s");
  return G_SOURCE_REMOVE;
}

void HttpFetcher::give_up(Pending* pending, std::string why) {
  if (pending->refusal.empty()) pending->refusal = std::move(why);
  // The pending send or read ends with a cancellation, which finishes the exchange.
  g_cancellable_cancel(pending->cancellable.get());
}

void HttpFetcher::on_sent(GObject* session, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* raw_error = nullptr;
  pending->body.reset(soup_session_send_finish(SOUP_SESSION(session), result, &raw_error));
  support::GErrorPtr error(raw_error);
  if (!pending->body) {
    finish(pending, error ? error->message : "no answer");
    return;
  }
  read_more(pending);
}

void HttpFetcher::read_more(Pending* pending) {
  g_input_stream_read_bytes_async(pending->body.get(), kReadBytes, G_PRIORITY_DEFAULT, pending->cancellable.get(),
                                  &HttpFetcher::on_read, pending);
}

void HttpFetcher::on_read(GObject* stream, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* raw_error = nullptr;
  support::GBytesPtr piece(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &raw_error));
  support::GErrorPtr error(raw_error);
  if (!piece) {
    finish(pending, error ? error->message : "the answer broke off");
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece.get(), &size));
  if (size == 0) {  // the end of the answer
    finish(pending, {});
    return;
  }
  if (pending->received.size() + size > kMaxBodyBytes) {
    give_up(pending, "an answer larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    finish(pending, {});
    return;
  }
  pending->received.append(bytes, size);
  read_more(pending);
}

void HttpFetcher::finish(Pending* raw_pending, std::string transport_error) {
  std::unique_ptr<Pending> pending(raw_pending);
  if (pending->deadline) g_source_remove(pending->deadline);
  if (!pending->refusal.empty()) transport_error = pending->refusal;
  HttpFetcher* owner = pending->owner;
  if (!owner) return;  // the fetcher is gone
  owner->pending_ = nullptr;
  // An answer not read to its end must not be read further when the stream goes.
  if (!transport_error.empty()) soup_session_abort(owner->session_.get());

  HttpAnswer answer;
  if (!transport_error.empty()) {
    answer.transport_error = std::move(transport_error);
  } else {
    SoupMessage* message = pending->message.get();
    answer.status = soup_message_get_status(message);
    if (const char* retry = soup_message_headers_get_one(soup_message_get_response_headers(message),
                                                         "Retry-After"))
      answer.retry_after = retry;
    answer.body = std::move(pending->received);
  }
  pending->done(std::move(answer));
}

}  // namespace sorvane
