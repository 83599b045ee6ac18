#pragma once
// The service's HTTP face on loopback: the event stream, the video, the usage
// history, the sources on this machine, nothing else.
#include <libsoup/soup.h>

#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/main_loop_timer.h"
#include "http/connection_listener.h"
#include "http/stream_hub.h"
#include "http/video_file.h"
#include "native/gobject_ptr.h"

namespace sorvane {

class Logger;
class SourceSet;
namespace history {
class HistoryService;
}

class HttpServer {
 public:
  static constexpr std::size_t kMaxStreamClients = 512;
  // A client that has not sent its request head by then is cut off.
  static constexpr std::chrono::seconds kRequestHeadTimeout{5};

  // max_connections: kept below the descriptor limit (see connection_cap).
  HttpServer(const ServerConfig& config, Logger& log, const std::string& initial_snapshot_json,
             std::size_t max_connections);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  // Binds 127.0.0.1 only; answers the bound port or why it could not.
  Result<std::uint16_t> listen();
  // New clients start from this snapshot; open streams receive it now.
  void publish_snapshot(const std::string& snapshot_json);
  // Where /api/history is answered from; none: the history is turned off.
  void set_history(history::HistoryService* history) { history_ = history; }
  // What /api/sources reports.
  void set_sources(const SourceSet* sources) { sources_ = sources; }

 private:
  static void handle(SoupServer* server, SoupServerMessage* message, const char* path,
                     GHashTable* query, gpointer self);
  static void on_request_read(SoupServer* server, SoupServerMessage* message, gpointer self);
  bool serve_connection(GSocketConnection* connection);
  GSocket* socket_of(SoupServerMessage* message) const;
  void serve_stream(SoupServerMessage* message);
  void serve_video(SoupServerMessage* message);

  const ServerConfig& config_;
  Logger& log_;
  support::GObjectPtr<SoupServer> server_;
  ConnectionListener listener_;
  StreamHub hub_;
  VideoFile video_;
  support::GBytesPtr current_event_;
  support::GBytesPtr keepalive_event_;
  MainLoopTimer keepalive_;
  bool video_missing_logged_ = false;
  history::HistoryService* history_ = nullptr;
  const SourceSet* sources_ = nullptr;
};

}  // namespace sorvane
