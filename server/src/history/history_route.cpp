#include "history/history_route.h"

#include <memory>

#include "history/history_request.h"
#include "history/history_service.h"
#include "http/http_rules.h"
#include "native/gobject_ptr.h"

namespace sorvane::history {
namespace {

void answer(SoupServerMessage* message, guint status, const char* type, std::string_view body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void answer_text(SoupServerMessage* message, guint status, std::string_view text) {
  answer(message, status, "text/plain; charset=utf-8", text);
}

// A request waiting for the worker; the client may go away meanwhile.
struct Waiting {
  support::GObjectPtr<SoupServerMessage> message;
  gulong disconnected = 0;
  bool gone = false;

  explicit Waiting(SoupServerMessage* waiting) : message(support::retain(waiting)) {
    disconnected = g_signal_connect_swapped(
        waiting, "disconnected", G_CALLBACK(+[](Waiting* self) { self->gone = true; }), this);
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  ~Waiting() { g_signal_handler_disconnect(message.get(), disconnected); }
};

}  // namespace

void serve_history(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                   HistoryService* history) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  const char* origin_header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
  const std::string_view origin = origin_header ? origin_header : "";
  const OriginDecision decision = check_origin(origin, allowed_origins);
  soup_message_headers_append(headers, "Vary", "Origin");
  if (decision == OriginDecision::refused) {
    answer_text(message, SOUP_STATUS_FORBIDDEN, "origin not allowed\n");
    return;
  }
  if (decision == OriginDecision::allowed)
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (std::string_view(soup_server_message_get_method(message)) != SOUP_METHOD_GET) {
    soup_message_headers_append(headers, "Allow", "GET");
    answer_text(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
    return;
  }
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  const auto days = parse_history_days(query ? query : "");
  if (!days) {
    answer_text(
        message, SOUP_STATUS_BAD_REQUEST,
        "ask for ?days=N, N a whole number from 1 to " + std::to_string(kMaxHistoryDays) + "\n");
    return;
  }
  if (!history) {
    answer_text(message, SOUP_STATUS_NOT_FOUND, "history is turned off\n");
    return;
  }
  auto waiting = std::make_shared<Waiting>(message);
  soup_server_message_pause(message);
  history->query(*days, [waiting](HistoryReply reply) {
    if (waiting->gone) return;
    SoupServerMessage* message = waiting->message.get();
    if (reply.available) {
      answer(message, SOUP_STATUS_OK, "application/json", reply.json);
    } else {
      answer_text(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "history unavailable\n");
    }
    soup_server_message_unpause(message);
  });
}

}  // namespace sorvane::history
