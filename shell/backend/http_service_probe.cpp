/*
 * Asks a service over a plain socket whether it answers in HTTP, within a deadline.
 * HttpServiceProbe keeps the address and the request text and makes a new Question for each start;
 * the Question then carries itself through connect, write and repeated reads, one callback
 * starting the next step. After that the two share just a cancellable. Cancelling it silences the
 * answer and makes the pending step complete, and that completion deletes the Question.
 */
#include <gio/gio.h>

#include <array>
#include <string_view>

#include "backend/service_probe.h"
#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

using support::GObjectPtr;

// A head longer than this is not the service's.
constexpr size_t kLongestHead = 16 * 1024;

// One question: connect, send the request, read up to the end of the head. It owns itself and
// is deleted when its last asynchronous step completes, which every step does (cancelled or not),
// so nothing of it outlives the run loop's interest in it.
class Question {
 public:
  // The deadline covers the whole exchange, connecting included. GIO does not run on_connected
  // from inside the connect call, so the object still exists when the caller asks for its
  // cancellable right after `new`.
  Question(GSocketConnectable* address, std::string request, std::chrono::milliseconds timeout,
           std::function<void(bool)> done)
      : client_(g_socket_client_new()), request_(std::move(request)), done_(std::move(done)) {
    deadline_.reset(g_timeout_source_new(static_cast<guint>(timeout.count())));
    g_source_set_callback(
        deadline_.get(),
        [](gpointer data) -> gboolean {
          static_cast<Question*>(data)->time_out();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(deadline_.get(), nullptr);
    g_socket_client_connect_async(client_.get(), address, cancellable_.get(), on_connected, this);
  }

  GCancellable* cancellable() const { return cancellable_.get(); }

 private:
  // Tells the asker once, unless the asker gave up on the question.
  void answer(bool answered) {
    // Emptied before the call, because `done` may start or cancel the probe and a later end()
    // passes through here again. A moved-from std::function has no guaranteed state, hence the
    // explicit nullptr.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done && !g_cancellable_is_cancelled(cancellable_.get())) done(answered);
  }

  void time_out() {
    deadline_.reset();
    // The answer has to go out before the cancel: answer() is silent once the cancellable is
    // cancelled, so the other order would lose the timeout. The end(false) that follows finds
    // done_ empty.
    answer(false);
    g_cancellable_cancel(cancellable_.get());  // unwinds the step in flight, which ends us
  }

  // Callers return straight after this and touch no member, as the object is gone.
  void end(bool answered) {
    answer(answered);
    delete this;
  }

  static void on_connected(GObject* client, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Question*>(data);
    self->connection_.reset(
        g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, nullptr));
    if (!self->connection_) return self->end(false);
    g_output_stream_write_all_async(
        g_io_stream_get_output_stream(G_IO_STREAM(self->connection_.get())), self->request_.data(),
        self->request_.size(), G_PRIORITY_DEFAULT, self->cancellable_.get(), on_written, self);
  }

  static void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Question*>(data);
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr))
      return self->end(false);
    self->read_more();
  }

  void read_more() {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection_.get())),
                              buffer_.data(), buffer_.size(), G_PRIORITY_DEFAULT,
                              cancellable_.get(), on_read, this);
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Question*>(data);
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (got <= 0) return self->end(false);  // an error, or closed before the head ended
    self->head_.append(self->buffer_.data(), static_cast<size_t>(got));
    // The blank line may be split between two reads, so the search runs over everything collected
    // so far. The status code is not looked at: a head starting "HTTP/1.1 503" counts as an answer
    // too.
    if (self->head_.find("\r\n\r\n") != std::string::npos)
      return self->end(std::string_view(self->head_).starts_with("HTTP/1."));
    // With reads of 2048 bytes, eight full ones make 16384 and are still allowed; a ninth makes
    // 18432 and ends the question.
    if (self->head_.size() > kLongestHead) return self->end(false);
    self->read_more();
  }

  GObjectPtr<GSocketClient> client_;
  GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  GObjectPtr<GSocketConnection> connection_;  // closed when released
  support::GSourcePtr deadline_;
  // A member because the asynchronous write reads from it until on_written runs.
  std::string request_;
  std::array<char, 2048> buffer_{};
  std::string head_;
  std::function<void(bool)> done_;
};

class HttpServiceProbe final : public ServiceProbe {
 public:
  HttpServiceProbe(GObjectPtr<GSocketConnectable> address, std::string request,
                   std::chrono::milliseconds timeout)
      : address_(std::move(address)), request_(std::move(request)), timeout_(timeout) {}
  ~HttpServiceProbe() override { cancel(); }

  void start(std::function<void(bool)> done) override {
    cancel();
    auto* question = new Question(address_.get(), request_, timeout_, std::move(done));
    // Refers to the cancellable and not to the Question, which may have deleted itself by the time
    // cancel() runs.
    open_ = support::retain(question->cancellable());
  }

  void cancel() override {
    if (open_) g_cancellable_cancel(open_.get());
    open_.reset();
  }

 private:
  GObjectPtr<GSocketConnectable> address_;
  std::string request_;
  std::chrono::milliseconds timeout_;
  GObjectPtr<GCancellable> open_;  // the open question's, to abandon it
};

}  // namespace

support::Result<std::unique_ptr<ServiceProbe>> make_http_service_probe(
    const std::string& origin, std::chrono::milliseconds timeout) {
  GError* raw_error = nullptr;
  GObjectPtr<GSocketConnectable> address(
      g_network_address_parse_uri(origin.c_str(), 80, &raw_error));
  const support::GErrorPtr error(raw_error);
  if (!address) return support::fail("cannot read " + origin + ": " + error->message);
  auto* network = G_NETWORK_ADDRESS(address.get());
  const std::string hostname = g_network_address_get_hostname(network);
  const bool ipv6 = hostname.find(':') != std::string::npos;
  // A hostname with a colon in it is an IPv6 literal and gets brackets, so its own colons cannot
  // be taken for the port separator. An origin without a port gets 80, as in `localhost:80`.
  const std::string host = (ipv6 ? "[" + hostname + "]" : hostname) + ":" +
                           std::to_string(g_network_address_get_port(network));
  std::string request = "GET /api/stream HTTP/1.1\r\nHost: " + host +
                        "\r\nAccept: text/event-stream\r\nConnection: close\r\n\r\n";
  return std::unique_ptr<ServiceProbe>(
      std::make_unique<HttpServiceProbe>(std::move(address), std::move(request), timeout));
}

}  // namespace quenbry
