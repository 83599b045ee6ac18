/*
 * Answers requests on accepted loopback connections and pushes events to the streams left open.
 * The listener passes accepted connections to serve_connection, which gives them to libsoup; once
 * a request is read its head deadline is lifted, and handle checks Host before choosing a route by
 * exact path. Event streams go on to the hub, which sends them the current snapshot, later ones
 * and a timed keep-alive, while the video is answered whole or as one byte range. The callbacks
 * carry a bare pointer to the server object, so its destructor has to take the parts down in
 * order.
 */
#include "http/http_server.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "history/history_route.h"
#include "http/http_rules.h"
#include "http/page_request.h"
#include "http/sources_route.h"
#include "http/sse.h"

namespace sorvane {
namespace {

constexpr std::string_view kStreamPath = "/api/stream";
constexpr std::string_view kVideoPath = "/liquid-loop.mp4";

// g_bytes_new copies the text, so the temporary strings passed in may die right after the call.
support::GBytesPtr bytes_of(const std::string& text) {
  return support::GBytesPtr(g_bytes_new(text.data(), text.size()));
}

// A header sent twice appears twice in the result, which the repeat check relies on. The views
// point into the message's own headers and hold only while those stay unchanged.
std::vector<std::string_view> request_header_names(SoupServerMessage* message) {
  std::vector<std::string_view> names;
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char*, gpointer into) {
        static_cast<std::vector<std::string_view>*>(into)->emplace_back(name);
      },
      &names);
  return names;
}

// An absent header and an empty one both come back as an empty view, which borrows from the
// message like the names above.
std::string_view request_header(SoupServerMessage* message, const char* name) {
  const char* value =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), name);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

// config and log are kept by reference and must outlive the server. The current event starts from
// the initial snapshot, so a stream opened before the first publish_snapshot still gets one.
HttpServer::HttpServer(const ServerConfig& config, Logger& log,
                       const std::string& initial_snapshot_json, std::size_t max_connections)
    : config_(config),
      log_(log),
      server_(
          SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "sorvane-server", nullptr))),
      listener_(log, {max_connections, kRequestHeadTimeout},
                [this](GSocketConnection* connection) { return serve_connection(connection); }),
      hub_(config.client_queue_bytes, log),
      video_(config.video),
      current_event_(bytes_of(sse_message(initial_snapshot_json))),
      // Named, so that pages can tell a live but quiet stream from a stopped
      // service; clients that read only messages never see it.
      keepalive_event_(bytes_of(
          sse_event("keepalive",
                    nlohmann::json{{"interval_ms", config.keepalive_interval.count()}}.dump()))) {
  // A null path registers handle for every path, so unknown ones also pass its checks before the
  // 404.
  soup_server_add_handler(server_.get(), nullptr, &HttpServer::handle, this, nullptr);
  g_signal_connect(server_.get(), "request-read", G_CALLBACK(&HttpServer::on_request_read), this);
  keepalive_.start_repeating(config.keepalive_interval,
                             [this] { hub_.broadcast(keepalive_event_.get()); });
}

// The timer stops first so that no broadcast runs during teardown; then the hub disconnects its
// signal handlers from the open messages before libsoup drops their connections.
HttpServer::~HttpServer() {
  keepalive_.stop();
  hub_.release_all();
  soup_server_disconnect(server_.get());
}

Result<std::uint16_t> HttpServer::listen() { return listener_.listen(config_.port); }

// An address can be missing when the peer has already gone; false then leaves the closing to the
// listener. The remote address given to libsoup here is what socket_of later looks the socket up
// by.
bool HttpServer::serve_connection(GSocketConnection* connection) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  support::GObjectPtr<GSocketAddress> local(g_socket_get_local_address(socket, nullptr));
  support::GObjectPtr<GSocketAddress> remote(g_socket_get_remote_address(socket, nullptr));
  if (!local || !remote) return false;
  return soup_server_accept_iostream(server_.get(), G_IO_STREAM(connection), local.get(), remote.get(),
                                     nullptr);
}

// Can be null when no socket is found: on_request_read then does nothing, and the hub attaches the
// client without a peer watch.
GSocket* HttpServer::socket_of(SoupServerMessage* message) const {
  if (GSocket* socket = soup_server_message_get_socket(message)) return socket;
  return listener_.socket_of(soup_server_message_get_remote_address(message));
}

void HttpServer::on_request_read(SoupServer*, SoupServerMessage* message, gpointer self) {
  auto* server = static_cast<HttpServer*>(self);
  if (GSocket* socket = server->socket_of(message)) server->listener_.head_received(socket);
}

// The stored event is replaced before the broadcast, so a client attaching afterwards starts from
// the snapshot the open streams were sent. All of them share one GBytes.
void HttpServer::publish_snapshot(const std::string& snapshot_json) {
  current_event_ = bytes_of(sse_message(snapshot_json));
  hub_.broadcast(current_event_.get());
}

void HttpServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        gpointer self) {
  auto* server = static_cast<HttpServer*>(self);
  // libsoup 3.2 keeps a kept-alive connection that its client has closed open
  // for good (one descriptor each, until none are left): one request per
  // connection avoids that, at the cost of a loopback connect per request.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");
  // This precedes the Host check because request_header returns a single value and would hide a
  // second one.
  if (repeats_a_deciding_header(request_header_names(message))) {
    answer_text(message, SOUP_STATUS_BAD_REQUEST, "repeated Host or Origin header\n");
    return;
  }
  // DNS rebinding: a page of another site reaching 127.0.0.1 through its own
  // name still carries that name in Host.
  if (!is_loopback_host(request_header(message, "Host"))) {
    answer_text(message, SOUP_STATUS_FORBIDDEN, "host not allowed\n");
    return;
  }
  const std::string_view requested(path);
  if (requested == kStreamPath) {
    server->serve_stream(message);
  } else if (requested == kVideoPath) {
    server->serve_video(message);
  } else if (requested == history::kHistoryPath) {
    history::serve_history(message, server->config_.allowed_origins, server->history_);
  } else if (requested == kSourcesPath) {
    serve_sources(message, server->config_.allowed_origins, server->sources_);
  } else {
    answer_text(message, SOUP_STATUS_NOT_FOUND, "not found\n");
  }
}

void HttpServer::serve_stream(SoupServerMessage* message) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  const std::string_view origin = request_header(message, "Origin");
  // A request without Origin gives none and is served, but without the cross-origin header.
  const OriginDecision decision = check_origin(origin, config_.allowed_origins);
  soup_message_headers_append(headers, "Vary", "Origin");
  if (decision == OriginDecision::refused) {
    answer_text(message, SOUP_STATUS_FORBIDDEN, "origin not allowed\n");
    return;
  }
  if (std::string_view(soup_server_message_get_method(message)) != SOUP_METHOD_GET) {
    soup_message_headers_append(headers, "Allow", "GET");
    answer_text(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
    return;
  }
  if (hub_.client_count() >= kMaxStreamClients) {
    answer_text(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "too many event streams\n");
    return;
  }
  // The origin goes back as the client spelled it, not in the lowered form used for matching.
  if (decision == OriginDecision::allowed)
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(origin).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_set_content_type(headers, "text/event-stream", nullptr);
  // Chunked, because an open stream has no length to announce in advance.
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  // The keep-alive at once too: a page learns the interval before it could
  // mistake a long one for silence.
  hub_.attach(message, socket_of(message), {current_event_.get(), keepalive_event_.get()});
}

void HttpServer::serve_video(SoupServerMessage* message) {
  const std::string_view method(soup_server_message_get_method(message));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
    soup_message_headers_append(headers, "Allow", "GET, HEAD");
    answer_text(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "method not allowed\n");
    return;
  }
  support::GBytesPtr video = video_.contents();
  if (!video) {
    // One warning per outage: the flag holds back repeats until a successful read clears it below.
    if (!video_missing_logged_) {
      log_.warn("video not readable: " + video_.path().string());
      video_missing_logged_ = true;
    }
    answer_text(message, SOUP_STATUS_NOT_FOUND, "not found\n");
    return;
  }
  video_missing_logged_ = false;
  const std::uint64_t size = g_bytes_get_size(video.get());
  // The result holds plain numbers, so it stays valid when the Range header it was read from is
  // removed.
  const RangeRequest range = parse_range(request_header(message, "Range"), size);
  // libsoup would otherwise apply the Range header again to a whole-file answer.
  soup_message_headers_remove(soup_server_message_get_request_headers(message), "Range");
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  soup_message_headers_set_content_type(headers, "video/mp4", nullptr);

  if (range.kind == RangeRequest::Kind::unsatisfiable) {
    const std::string unsatisfied = "bytes */" + std::to_string(size);
    soup_message_headers_append(headers, "Content-Range", unsatisfied.c_str());
    soup_server_message_set_status(message, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE, nullptr);
    return;
  }
  SoupMessageBody* body = soup_server_message_get_response_body(message);
  if (range.kind == RangeRequest::Kind::partial) {
    soup_message_headers_set_content_range(headers, static_cast<goffset>(range.range.first),
                                           static_cast<goffset>(range.range.last),
                                           static_cast<goffset>(size));
    // The slice refers to the video's memory and keeps it alive, so nothing is copied. For
    // bytes=200-299 the offset is 200 and the length 100.
    support::GBytesPtr slice(
        g_bytes_new_from_bytes(video.get(), range.range.first, range.range.length()));
    soup_message_body_append_bytes(body, slice.get());
    soup_server_message_set_status(message, SOUP_STATUS_PARTIAL_CONTENT, nullptr);
  } else {
    soup_message_body_append_bytes(body, video.get());
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  }
  soup_message_body_complete(body);
}

}  // namespace sorvane
