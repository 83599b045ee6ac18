#pragma once
// What the shell reads of its user's environment: variables, and the XDG base folders they name.
#include <functional>
#include <optional>
#include <string>

namespace quenbry {

// Reads one environment variable as raw bytes; nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> process_environment(const char* name);

// $XDG_DATA_HOME / $XDG_CONFIG_HOME when set to an absolute path, else their defaults under
// $HOME. Values that are not valid UTF-8 count as unset.
std::string user_data_home(const EnvironmentLookup& environment);
std::string user_config_home(const EnvironmentLookup& environment);

}  // namespace quenbry
