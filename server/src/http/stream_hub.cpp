#include "http/stream_hub.h"

#include <algorithm>
#include <string>

#include "core/log.h"

namespace sorvane {

StreamHub::StreamHub(std::size_t queue_limit_bytes, Logger& log)
    : queue_limit_bytes_(queue_limit_bytes), log_(log), wake_bytes_(g_bytes_new_static(":\n", 2)) {}

StreamHub::~StreamHub() { release_all(); }

void StreamHub::release_all() {
  while (!clients_.empty()) forget(clients_.begin()->first);
}

void StreamHub::forget(SoupServerMessage* message) {
  const auto found = clients_.find(message);
  if (found == clients_.end()) return;
  Client& client = *found->second;
  g_signal_handlers_disconnect_by_data(message, &client);
  clients_.erase(found);
}

void StreamHub::attach(SoupServerMessage* message, GSocket* socket,
                       std::initializer_list<GBytes*> first_events) {
  auto client = std::make_unique<Client>(Client{this, message, socket});
  // Written chunks are released at once instead of kept for the whole response.
  soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
  g_signal_connect(message, "wrote-body-data", G_CALLBACK(&StreamHub::on_wrote_body_data),
                   client.get());
  g_signal_connect(message, "finished", G_CALLBACK(&StreamHub::on_finished), client.get());
  // An event stream client never sends anything after its request, so any input
  // means it has gone (or misbehaves); libsoup alone would notice only at the
  // next write, holding the connection until then.
  if (socket) {
    client->peer_watch.reset(g_socket_create_source(
        socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr));
    g_source_set_callback(client->peer_watch.get(), G_SOURCE_FUNC(&StreamHub::on_peer_activity),
                          client.get(), nullptr);
    g_source_attach(client->peer_watch.get(), nullptr);
  }
  Client& added = *client;
  clients_.emplace(message, std::move(client));
  for (GBytes* event : first_events) send(added, event);
}

void StreamHub::broadcast(GBytes* event) {
  for (auto& [message, client] : clients_) {
    if (!client->dropped) send(*client, event);
  }
}

void StreamHub::send(Client& client, GBytes* event) {
  const std::size_t size = g_bytes_get_size(event);
  // Events are shared, not copied per client, so holding one more costs no
  // memory: a client may always fall two events behind, even when a single
  // snapshot is larger than the configured bound.
  const std::size_t bound = std::max(queue_limit_bytes_, 2 * std::max(size, client.largest_unsent));
  if (client.unsent_bytes + size > bound) {
    drop(client, std::to_string(client.unsent_bytes) + " bytes unsent and " + std::to_string(size) +
                     " more would pass the bound of " + std::to_string(bound) + " bytes");
    return;
  }
  client.unsent_bytes += size;
  client.largest_unsent = std::max(client.largest_unsent, size);
  soup_message_body_append_bytes(soup_server_message_get_response_body(client.message), event);
  soup_server_message_unpause(client.message);
}

void StreamHub::drop(Client& client, const std::string& reason) {
  if (client.dropped) return;
  client.dropped = true;
  if (!reason.empty()) log_.warn("event stream client dropped: " + reason);
  client.peer_watch.reset();
  // Shutting the socket down makes the next write fail; libsoup then finishes
  // the message, which forgets the client. The extra bytes make sure there is
  // a next write even when nothing else is pending.
  if (client.socket) g_socket_shutdown(client.socket, TRUE, TRUE, nullptr);
  soup_message_body_append_bytes(soup_server_message_get_response_body(client.message),
                                 wake_bytes_.get());
  soup_server_message_unpause(client.message);
}

gboolean StreamHub::on_peer_activity(GSocket*, GIOCondition, gpointer data) {
  auto* client = static_cast<Client*>(data);
  // The watch is destroyed in drop(); returning REMOVE as well is harmless.
  client->hub->drop(*client, {});
  return G_SOURCE_REMOVE;
}

void StreamHub::on_wrote_body_data(SoupServerMessage*, guint chunk_size, gpointer data) {
  auto* client = static_cast<Client*>(data);
  client->unsent_bytes -= std::min<std::size_t>(client->unsent_bytes, chunk_size);
  if (client->unsent_bytes == 0) client->largest_unsent = 0;
}

void StreamHub::on_finished(SoupServerMessage* message, gpointer data) {
  static_cast<Client*>(data)->hub->forget(message);
}

}  // namespace sorvane
