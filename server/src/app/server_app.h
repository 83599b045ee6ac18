#pragma once
#include "core/config.h"
#include "core/environment.h"

namespace sorvane {

class Logger;

// Serves until SIGINT or SIGTERM; answers the process exit status.
int run_server(const ServerConfig& config, const UserEnvironment& environment, Logger& log);

}  // namespace sorvane
