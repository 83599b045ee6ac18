#pragma once
// The open event streams. Every client gets the same encoded event (one shared
// buffer, no copy per client); a client whose unsent bytes pass the bound is cut
// off, so a stalled reader never holds memory or delays the others.
#include <libsoup/soup.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "native/gobject_ptr.h"

namespace sorvane {

class Logger;

class StreamHub {
 public:
  StreamHub(std::size_t queue_limit_bytes, Logger& log);
  StreamHub(const StreamHub&) = delete;
  StreamHub& operator=(const StreamHub&) = delete;
  ~StreamHub();

  // Takes over a message whose response headers are set; sends it first_events.
  // `socket` is the message's connection, watched for the client leaving.
  void attach(SoupServerMessage* message, GSocket* socket,
              std::initializer_list<GBytes*> first_events);
  void broadcast(GBytes* event);
  std::size_t client_count() const { return clients_.size(); }
  // Forgets every client without touching its connection (the server is closing them).
  void release_all();

 private:
  struct Client {
    StreamHub* hub;
    SoupServerMessage* message;
    GSocket* socket = nullptr;
    support::GSourcePtr peer_watch{};
    std::size_t unsent_bytes = 0;
    // The largest event among the unsent ones: the bound allows two of it, so
    // a small keep-alive behind a large snapshot does not cut the client off.
    std::size_t largest_unsent = 0;
    bool dropped = false;
  };

  void send(Client& client, GBytes* event);
  // An empty reason: the client left on its own, nothing to log.
  void drop(Client& client, const std::string& reason);
  void forget(SoupServerMessage* message);
  static void on_wrote_body_data(SoupServerMessage* message, guint chunk_size, gpointer client);
  static void on_finished(SoupServerMessage* message, gpointer client);
  static gboolean on_peer_activity(GSocket* socket, GIOCondition condition, gpointer client);

  std::size_t queue_limit_bytes_;
  Logger& log_;
  std::unordered_map<SoupServerMessage*, std::unique_ptr<Client>> clients_;
  support::GBytesPtr wake_bytes_;
};

}  // namespace sorvane
