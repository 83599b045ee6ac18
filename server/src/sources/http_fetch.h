#pragma once
// One HTTP exchange at a time on the main loop, for collectors that ask an
// endpoint for figures. Destroying the fetcher cancels what is in flight and
// guarantees its callback never runs. The answer is read piece by piece and
// given up when it passes a byte bound or the whole exchange passes its
// deadline (a peer trickling bytes resets no timer).
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <string>

#include "native/gobject_ptr.h"

namespace sorvane {

struct HttpAnswer {
  guint status = 0;          // 0 when no answer came
  std::string transport_error;  // why no answer came
  std::string body;
  std::string retry_after;
};

class HttpFetcher {
 public:
  using Done = std::function<void(HttpAnswer)>;

  // trust_loopback_certificates: accept any certificate from 127.0.0.1, for
  // local servers with self-signed certificates whose owner was checked otherwise.
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

  // timeout: for the whole exchange, from sending to the last byte.
  HttpFetcher(std::chrono::seconds timeout, bool trust_loopback_certificates);
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;
  ~HttpFetcher();

  void fetch(support::GObjectPtr<SoupMessage> message, Done done);
  bool busy() const { return pending_ != nullptr; }

 private:
  struct Pending;
  static void on_sent(GObject* session, GAsyncResult* result, gpointer pending);
  static void on_read(GObject* stream, GAsyncResult* result, gpointer pending);
  static gboolean on_deadline(gpointer pending);
  static void read_more(Pending* pending);
  static void give_up(Pending* pending, std::string why);
  static void finish(Pending* pending, std::string transport_error);

  std::chrono::seconds timeout_;
  support::GObjectPtr<SoupSession> session_;
  bool trust_loopback_certificates_;
  Pending* pending_ = nullptr;
};

}  // namespace sorvane
