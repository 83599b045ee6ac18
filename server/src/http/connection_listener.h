#pragma once
// The listening socket on 127.0.0.1 and the connections it accepts, handed to
// the HTTP server one by one. Accepting here rather than inside libsoup lets the
// service bound what a connection may cost:
// - connections beyond a cap (kept below the descriptor limit) are closed at once;
// - a connection that sends no complete request head in time is closed (slowloris);
// - a failed accept (no descriptors left) is logged and retried after a pause,
//   so the listener never stops for good;
// - the backlog takes a burst of simultaneous connects.
#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/main_loop_timer.h"
#include "native/gobject_ptr.h"
#include "native/result.h"

namespace sorvane {

using support::fail;
using support::Result;

class Logger;

class ConnectionListener {
 public:
  // Takes over an accepted connection; false when it could not (it is then closed).
  using Serve = std::function<bool(GSocketConnection* connection)>;

  struct Limits {
    std::size_t max_connections;
    std::chrono::milliseconds head_timeout;
  };

  ConnectionListener(Logger& log, Limits limits, Serve serve);
  ConnectionListener(const ConnectionListener&) = delete;
  ConnectionListener& operator=(const ConnectionListener&) = delete;
  ~ConnectionListener();

  // Binds 127.0.0.1 only; answers the bound port or why it could not.
  Result<std::uint16_t> listen(std::uint16_t port);
  // The socket of the connection whose peer is at `remote` (libsoup names the
  // peer of a request, not its socket, for connections it did not accept itself).
  GSocket* socket_of(GSocketAddress* remote) const;
  // The request head arrived on this connection: its deadline no longer applies.
  void head_received(GSocket* socket);
  std::size_t open_connections() const { return connections_.size(); }

 private:
  struct Connection {
    ConnectionListener* owner;
    GSocketConnection* connection;  // not owned: the HTTP server holds it
    GSocket* socket;
    std::string peer;
    guint head_deadline = 0;
  };

  static gboolean on_incoming(GSocket* socket, GIOCondition condition, gpointer self);
  static gboolean on_head_deadline(gpointer connection);
  static void on_connection_gone(gpointer connection, GObject* where_it_was);
  void accept_waiting();
  void watch_incoming();
  void track(GSocketConnection* connection);
  void forget(GSocket* socket);

  Logger& log_;
  Limits limits_;
  Serve serve_;
  support::GObjectPtr<GSocket> socket_;
  support::GSourcePtr incoming_;
  MainLoopTimer retry_;
  bool accept_failing_ = false;
  bool at_cap_ = false;
  std::unordered_map<GSocket*, std::unique_ptr<Connection>> connections_;
  std::unordered_map<std::string, GSocket*> by_peer_;
};

}  // namespace sorvane
