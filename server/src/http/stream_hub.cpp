#include "http/stream_hub.h"

#include <string>

#include "core/log.h"

namespace sorvane {

StreamHub::StreamHub(std::size_t queue_limit_bytes, Logger& log)
    : queue_limit_bytes_(queue_limit_bytes), log_(log) {}

StreamHub::~StreamHub() {
  for (auto& [message, client] : clients_) g_signal_handlers_disconnect_by_data(message, client.get());
}

void StreamHub::attach(SoupServerMessage* message, GBytes* first_event) {
  auto client = std::make_unique<Client>(Client{this, message});
  // Written chunks are released at once instead of kept for the whole response.
  soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
  g_signal_connect(message, "wrote-body-data", G_CALLBACK(&StreamHub::on_wrote_body_data),
                   client.get());
  g_signal_connect(message, "finished", G_CALLBACK(&StreamHub::on_finished), client.get());
  Client& added = *client;
  clients_.emplace(message, std::move(client));
  send(added, first_event);
}

void StreamHub::broadcast(GBytes* event) {
  for (auto& [message, client] : clients_) {
    if (!client->dropped) send(*client, event);
  }
}

void StreamHub::send(Client& client, GBytes* event) {
  const std::size_t size = g_bytes_get_size(event);
  if (client.unsent_bytes + size > queue_limit_bytes_) {
    drop(client);
    return;
  }
  client.unsent_bytes += size;
  soup_message_body_append_bytes(soup_server_message_get_response_body(client.message), event);
  soup_server_message_unpause(client.message);
}

void StreamHub::drop(Client& client) {
  client.dropped = true;
  log_.warn("event stream client dropped: " + std::to_string(client.unsent_bytes) +
            " bytes unsent");
  // Shutting the socket down makes the pending write fail, and libsoup then
  // finishes the message, which removes the client below.
  if (GSocket* socket = soup_server_message_get_socket(client.message))
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  soup_server_message_unpause(client.message);
}

void StreamHub::on_wrote_body_data(SoupServerMessage*, guint chunk_size, gpointer data) {
  auto* client = static_cast<Client*>(data);
  client->unsent_bytes -= std::min<std::size_t>(client->unsent_bytes, chunk_size);
}

void StreamHub::on_finished(SoupServerMessage* message, gpointer data) {
  auto* client = static_cast<Client*>(data);
  StreamHub* hub = client->hub;
  g_signal_handlers_disconnect_by_data(message, client);
  hub->clients_.erase(message);
}

}  // namespace sorvane
