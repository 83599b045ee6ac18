/*
 * Accepts connections on the IPv4 loopback address and hands each to the serve callback, keeping a
 * record of it until its GObject is gone. Records are found by socket, or by the peer's address
 * through socket_of(). Each starts with a deadline that head_received() cancels; if it passes, the
 * socket is shut down. The listener holds no lasting reference to a connection: a weak reference
 * tells it when to forget the record. Reaching the connection cap or failing to accept is logged
 * once per episode.
 */
#include "http/connection_listener.h"

#include <sys/socket.h>

#include "core/log.h"

namespace sorvane {
namespace {

constexpr std::chrono::seconds kAcceptRetry{1};

std::string peer_key(GSocketAddress* address) {
  if (!address || !G_IS_INET_SOCKET_ADDRESS(address)) return {};
  auto* inet = G_INET_SOCKET_ADDRESS(address);
  support::GCharPtr host(g_inet_address_to_string(g_inet_socket_address_get_address(inet)));
  return std::string(host.get()) + " " + std::to_string(g_inet_socket_address_get_port(inet));
}

}  // namespace

ConnectionListener::ConnectionListener(Logger& log, Limits limits, Serve serve)
    : log_(log), limits_(limits), serve_(std::move(serve)) {}

ConnectionListener::~ConnectionListener() {
  incoming_.reset();  // before the socket it watches is closed
  for (auto& [socket, connection] : connections_) {
    // Connections can outlive the listener. Without this, their end would call back into a freed
    // record; the same goes for a deadline still running.
    g_object_weak_unref(G_OBJECT(connection->connection), &ConnectionListener::on_connection_gone,
                        connection.get());
    if (connection->head_deadline) g_source_remove(connection->head_deadline);
  }
  if (socket_) g_socket_close(socket_.get(), nullptr);
}

// Port 0 lets the system choose, which is why the port actually bound is read back and returned.
Result<std::uint16_t> ConnectionListener::listen(std::uint16_t port) {
  const std::string where = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": ";
  GError* raw_error = nullptr;
  socket_.reset(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &raw_error));
  if (!socket_) return fail(where + support::GErrorPtr(raw_error)->message);
  support::GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  support::GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), port));
  // A burst of connects (many pages reconnecting at once) waits in the kernel's queue.
  g_socket_set_listen_backlog(socket_.get(), SOMAXCONN);
  // TRUE allows the address to be reused, so a restart need not wait for old connections on the
  // port to expire.
  if (!g_socket_bind(socket_.get(), address.get(), TRUE, &raw_error) ||
      !g_socket_listen(socket_.get(), &raw_error)) {
    support::GErrorPtr error(raw_error);
    socket_.reset();
    return fail(where + error->message);
  }
  // accept_waiting() accepts until nothing is left; on a blocking socket its last accept would
  // stall the main loop.
  g_socket_set_blocking(socket_.get(), FALSE);
  support::GObjectPtr<GSocketAddress> bound(g_socket_get_local_address(socket_.get(), nullptr));
  const auto bound_port =
      bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get())) : static_cast<guint16>(port);
  watch_incoming();
  return static_cast<std::uint16_t>(bound_port);
}

void ConnectionListener::watch_incoming() {
  incoming_.reset(g_socket_create_source(socket_.get(), G_IO_IN, nullptr));
  g_source_set_callback(incoming_.get(), G_SOURCE_FUNC(&ConnectionListener::on_incoming), this,
                        nullptr);
  g_source_attach(incoming_.get(), nullptr);
}

gboolean ConnectionListener::on_incoming(GSocket*, GIOCondition, gpointer self) {
  static_cast<ConnectionListener*>(self)->accept_waiting();
  return G_SOURCE_CONTINUE;
}

void ConnectionListener::accept_waiting() {
  while (true) {
    GError* raw_error = nullptr;
    support::GObjectPtr<GSocket> client(g_socket_accept(socket_.get(), nullptr, &raw_error));
    if (!client) {
      support::GErrorPtr error(raw_error);
      if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) return;
      // Out of descriptors, most likely. Try again shortly instead of giving up on
      // the listener: connections that end free what the next accept needs.
      if (!accept_failing_)
        log_.error(std::string("cannot accept connections (") + error->message + "); trying again every " +
                   std::to_string(kAcceptRetry.count()) + " s");
      accept_failing_ = true;
      // The connection still waiting keeps the socket readable, so leaving the watch on would wake
      // the loop again and again until the retry.
      incoming_.reset();
      retry_.start_once(kAcceptRetry, [this] {
        // The watch is restored first. The direct call then takes what queued up meanwhile, and if
        // accepting fails again it drops the watch and sets the next retry.
        watch_incoming();
        accept_waiting();
      });
      return;
    }
    // Only a successful accept ends the episode; a retry that finds nobody waiting leaves the flag
    // set.
    if (accept_failing_) log_.info("accepting connections again");
    accept_failing_ = false;
    if (connections_.size() >= limits_.max_connections) {
      if (!at_cap_)
        log_.warn(std::to_string(connections_.size()) + " connections open; refusing more until some close");
      at_cap_ = true;
      // Accepted and closed at once, so the client learns of the refusal instead of waiting in the
      // queue.
      g_socket_close(client.get(), nullptr);
      continue;
    }
    at_cap_ = false;
    g_socket_set_blocking(client.get(), FALSE);
    support::GObjectPtr<GSocketConnection> connection(
        g_socket_connection_factory_create_connection(client.get()));
    // Tracked before serving, so socket_of() and head_received() already know the connection when
    // the callback runs.
    track(connection.get());
    if (!serve_(connection.get())) g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
    // The server keeps its own reference; ours goes, so the connection ends with its last user.
  }
}

void ConnectionListener::track(GSocketConnection* connection) {
  GSocket* socket = g_socket_connection_get_socket(connection);
  support::GObjectPtr<GSocketAddress> remote(g_socket_get_remote_address(socket, nullptr));
  auto record = std::make_unique<Connection>(Connection{this, connection, socket, peer_key(remote.get())});
  // A client port can be reused while the old connection object lingers; the newer socket then
  // takes over the entry.
  if (!record->peer.empty()) by_peer_[record->peer] = socket;
  // The count is passed as milliseconds. The record lives on the heap, so its address stays good
  // for both callbacks after the move into the map.
  record->head_deadline = g_timeout_add(static_cast<guint>(limits_.head_timeout.count()),
                                        &ConnectionListener::on_head_deadline, record.get());
  g_object_weak_ref(G_OBJECT(connection), &ConnectionListener::on_connection_gone, record.get());
  connections_[socket] = std::move(record);
}

GSocket* ConnectionListener::socket_of(GSocketAddress* remote) const {
  const auto found = by_peer_.find(peer_key(remote));
  return found == by_peer_.end() ? nullptr : found->second;
}

void ConnectionListener::head_received(GSocket* socket) {
  const auto found = connections_.find(socket);
  // Unknown sockets and repeated calls are ignored; 0 means the deadline has already fired or been
  // cancelled.
  if (found == connections_.end() || found->second->head_deadline == 0) return;
  g_source_remove(found->second->head_deadline);
  found->second->head_deadline = 0;
}

gboolean ConnectionListener::on_head_deadline(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id is cleared to keep the other methods
  // from removing it a second time.
  connection->head_deadline = 0;
  // The server is reading from it: ending both directions makes that read end,
  // and the server then closes the connection as it would any other.
  g_socket_shutdown(connection->socket, TRUE, TRUE, nullptr);
  return G_SOURCE_REMOVE;
}

void ConnectionListener::on_connection_gone(gpointer data, GObject*) {
  auto* connection = static_cast<Connection*>(data);
  connection->owner->forget(connection->socket);
}

// Called while the connection is being disposed of, so the socket serves only as a key here.
void ConnectionListener::forget(GSocket* socket) {
  const auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  if (found->second->head_deadline) g_source_remove(found->second->head_deadline);
  // The entry is erased only if it still names this socket; after a port was reused it belongs to
  // the newer connection.
  if (const auto peer = by_peer_.find(found->second->peer); peer != by_peer_.end() && peer->second == socket)
    by_peer_.erase(peer);
  // Comes last because it frees the record, including the peer key used above.
  connections_.erase(found);
}

}  // namespace sorvane
