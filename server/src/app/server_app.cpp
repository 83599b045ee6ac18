#include "app/server_app.h"

#include <glib-unix.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/descriptor_limit.h"
#include "core/log.h"
#include "history/history_service.h"
#include "http/http_server.h"
#include "native/gobject_ptr.h"
#include "snapshot/snapshot_model.h"
#include "sources/source_set.h"

namespace sorvane {
namespace {

gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_server(const ServerConfig& config, const UserEnvironment& environment, Logger& log) {
  support::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  const std::size_t descriptors = raise_descriptor_limit();
  SnapshotModel model;
  std::unique_ptr<history::HistoryService> usage_history;
  if (auto settings = history::history_settings(config, environment))
    usage_history = std::make_unique<history::HistoryService>(std::move(*settings), log);
  HttpServer http(config, log, model.current_json(), connection_cap(descriptors));
  http.set_history(usage_history.get());
  model.set_listener([&http, &usage_history](const std::string& snapshot) {
    http.publish_snapshot(snapshot);
    if (usage_history) usage_history->record(snapshot);
  });

  auto bound = http.listen();
  if (!bound) {
    log.error(bound.error());
    return 1;
  }
  // Sources that know their figures at once publish them now, so that the
  // first page to connect sees them rather than the initial snapshot. Slow
  // ones (log scans) work off the main loop and publish when done.
  for (const SourceConfig& source : config.sources)
    for (const auto& [provider, expectation] : source_expectations(source, config.push_interval))
      model.expect(provider, expectation);
  SourceSet sources({config, environment, model, log});
  http.set_sources(&sources);
  sources.start();
  model.flush();

  const auto port = bound.value();
  // Tests and scripts read the bound port from this line (the config may ask for port 0).
  std::printf("listening on http://127.0.0.1:%u\n", port);
  std::fflush(stdout);
  log.info("listening on http://127.0.0.1:" + std::to_string(port));

  const guint sigint = g_unix_signal_add(SIGINT, &quit_loop, loop.get());
  const guint sigterm = g_unix_signal_add(SIGTERM, &quit_loop, loop.get());
  g_main_loop_run(loop.get());
  g_source_remove(sigint);
  g_source_remove(sigterm);
  log.info("stopped");
  return 0;
}

}  // namespace sorvane
