/*
 * Sends a request through a libsoup session and delivers the outcome to a callback as a plain
 * HttpAnswer. A heap-allocated Pending carries the request through the asynchronous call, and
 * on_finished takes it over and frees it. pending_ tracks a single request, so a caller must let
 * one finish before starting the next.
 */
#include "collectors/http_fetch.h"

#include <cstring>

namespace sorvane {
namespace {

constexpr gsize kMaxBodyBytes = 1024 * 1024;

gboolean accept_loopback_certificate(SoupMessage* message, GTlsCertificate*, GTlsCertificateFlags,
                                     gpointer) {
  const char* host = g_uri_get_host(soup_message_get_uri(message));
  return host && std::strcmp(host, "127.0.0.1") == 0;
}

}  // namespace

struct HttpFetcher::Pending {
  HttpFetcher* owner;
  gobject_ptr<SoupMessage> message;
  gobject_ptr<GCancellable> cancellable;
  Done done;
};

HttpFetcher::HttpFetcher(std::chrono::seconds timeout, bool trust_loopback_certificates)
    : session_(soup_session_new_with_options("timeout", static_cast<guint>(timeout.count()),
                                             "user-agent", "sorvane-server", nullptr)),
      trust_loopback_certificates_(trust_loopback_certificates) {}

HttpFetcher::~HttpFetcher() {
  // Cancelling does not free the request: on_finished still runs, sees the null owner and skips
  // the callback.
  if (pending_) {
    pending_->owner = nullptr;
    g_cancellable_cancel(pending_->cancellable.get());
  }
}

void HttpFetcher::fetch(gobject_ptr<SoupMessage> message, Done done) {
  if (trust_loopback_certificates_)
    g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(accept_loopback_certificate), nullptr);
  auto* pending = new Pending{this, std::move(message), gobject_ptr<GCancellable>(g_cancellable_new()),
                              std::move(done)};
  pending_ = pending;
  soup_session_send_and_read_async(session_.get(), pending->message.get(), G_PRIORITY_DEFAULT,
                                   pending->cancellable.get(), &HttpFetcher::on_finished, pending);
}

void HttpFetcher::on_finished(GObject* session, GAsyncResult* result, gpointer data) {
  // Taking ownership first frees the request on every way out, including the early return.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* raw_error = nullptr;
  bytes_ptr body(soup_session_send_and_read_finish(SOUP_SESSION(session), result, &raw_error));
  error_ptr error(raw_error);
  if (!pending->owner) return;  // the fetcher is gone
  // Cleared before the callback runs, so that the callback may start another fetch.
  pending->owner->pending_ = nullptr;

  HttpAnswer answer;
  if (error) {
    answer.transport_error = error->message;
  } else {
    SoupMessage* message = pending->message.get();
    answer.status = soup_message_get_status(message);
    if (const char* retry = soup_message_headers_get_one(soup_message_get_response_headers(message),
                                                         "Retry-After"))
      answer.retry_after = retry;
    gsize size = 0;
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    // A body over 1 MiB is dropped whole, not cut, while the status is kept. GLib may give a null
    // pointer for empty data.
    if (size <= kMaxBodyBytes && data_bytes) answer.body.assign(data_bytes, size);
  }
  pending->done(std::move(answer));
}

}  // namespace sorvane
