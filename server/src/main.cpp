// sorvane-server CONFIG          serve the configured sources on 127.0.0.1
// sorvane-server --probe CONFIG  exit 0 when any configured source has data
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <variant>

#include "app/probe.h"
#include "app/server_app.h"
#include "core/config.h"
#include "core/environment.h"
#include "core/log.h"

namespace {

// Exit status for a wrong command line and for a configuration that does not load.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  // Writing to a connection the client has closed would otherwise end the process; with the signal
  // ignored, the write fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  const sorvane::UserEnvironment environment = sorvane::read_user_environment();
  sorvane::Logger log(sorvane::default_log_path(environment.state_home));

  const bool probe = argc == 3 && std::strcmp(argv[1], "--probe") == 0;
  // A lone argument starting with a dash is not taken as a file name, so `--probe` without a
  // CONFIG ends in the usage error.
  if (!(argc == 2 && argv[1][0] != '-') && !probe) {
    log.error("usage: sorvane-server CONFIG | sorvane-server --probe CONFIG");
    return kUsageError;
  }
  // The configuration is the last argument in both accepted forms: argv[1] alone, argv[2] after
  // --probe.
  const std::filesystem::path config_path = argv[argc - 1];
  auto loaded = sorvane::load_config(config_path);
  if (!loaded) {
    log.error("configuration " + config_path.string() + ": " + loaded.error());
    return kUsageError;
  }
  const auto& config = loaded.value();
  for (const auto& warning : config.warnings) log.warn("configuration " + config_path.string() + ": " + warning);
  if (probe) return sorvane::run_probe(config, environment);
  return sorvane::run_server(config, environment, log);
}
