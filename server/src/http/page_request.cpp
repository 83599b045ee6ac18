/*
 * Writes complete short answers and applies the origin and method checks that page endpoints run
 * before their own work. admit_page_request answers a refused request itself, so its caller must
 * return at once on false; on true the shared headers are already set and the caller adds status
 * and body.
 */
#include "http/page_request.h"

#include <algorithm>

#include "http/http_rules.h"

namespace sorvane {

// The body is copied into the message, so a view of a temporary string is enough.
void answer(SoupServerMessage* message, guint status, const char* type, std::string_view body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void answer_text(SoupServerMessage* message, guint status, std::string_view text) {
  answer(message, status, "text/plain; charset=utf-8", text);
}

bool admit_page_request(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                        std::initializer_list<std::string_view> methods) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  const char* origin_header =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
  const std::string_view origin = origin_header ? origin_header : "";
  const OriginDecision decision = check_origin(origin, allowed_origins);
  // Added before the refusal, so that a cache keeps the 403 apart from answers to other origins.
  soup_message_headers_append(headers, "Vary", "Origin");
  if (decision == OriginDecision::refused) {
    answer_text(message, SOUP_STATUS_FORBIDDEN, "origin not allowed\n");
    return false;
  }
  if (decision == OriginDecision::allowed)
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  const std::string_view method = soup_server_message_get_method(message);
  if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
    std::string allow;
    // For GET and HEAD this builds "GET, HEAD", with no comma before the first name.
    for (std::string_view name : methods) allow.append(allow.empty() ? "" : ", ").append(name);
    soup_message_headers_append(headers, "Allow", allow.c_str());
    answer_text(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
    return false;
  }
  return true;
}

}  // namespace sorvane
