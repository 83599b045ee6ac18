/*
 * Answers a history request without blocking on the database. Bad questions and a missing service
 * are answered at once; otherwise the message is paused, the query is handed to the service, and
 * the callback fills in the answer and resumes the message.
 */
#include "history/history_route.h"

#include <memory>

#include "history/history_request.h"
#include "history/history_service.h"
#include "http/page_request.h"
#include "native/gobject_ptr.h"

namespace sorvane::history {
namespace {

// A request waiting for the worker; the client may go away meanwhile.
struct Waiting {
  // Holds its own reference, so the message outlives the wait.
  support::GObjectPtr<SoupServerMessage> message;
  gulong disconnected = 0;
  bool gone = false;

  explicit Waiting(SoupServerMessage* waiting) : message(support::retain(waiting)) {
    disconnected = g_signal_connect_swapped(
        waiting, "disconnected", G_CALLBACK(+[](Waiting* self) { self->gone = true; }), this);
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  // Without this, a later signal would write to a destroyed object.
  ~Waiting() { g_signal_handler_disconnect(message.get(), disconnected); }
};

}  // namespace

void serve_history(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                   HistoryService* history) {
  if (!admit_page_request(message, allowed_origins, {SOUP_METHOD_GET})) return;
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  // A request without a query gives null here, read as empty text and refused.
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
  // The signal handler keeps this object's address, so copies of the callback share one Waiting.
  auto waiting = std::make_shared<Waiting>(message);
  // Paused before the query goes out, so the reply finds a paused message to resume.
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
