/*
 * Works out the user's base folders through a lookup the caller passes in, so the process
 * environment is just one possible source. Nothing is cached: each call reads the variables again,
 * and HOME is read even when the XDG variable wins.
 */
#include "common/environment.h"

#include <glib.h>

#include <cstdlib>

namespace quenbry {
namespace {

bool is_unicode(const std::string& value) {
  // Given a length, GLib also refuses a NUL byte inside the value.
  return g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr);
}

std::optional<std::string> absolute_unicode(const EnvironmentLookup& environment,
                                            const char* name) {
  std::optional<std::string> value = environment(name);
  if (!value || value->empty() || value->front() != '/' || !is_unicode(*value)) return std::nullopt;
  return value;
}

std::string home(const EnvironmentLookup& environment) {
  std::optional<std::string> value = environment("HOME");
  // Without a usable HOME the defaults start at the root, as in "/.config".
  return value && is_unicode(*value) ? *value : "";
}

}  // namespace

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing gives an empty string, not nullopt.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string user_data_home(const EnvironmentLookup& environment) {
  return absolute_unicode(environment, "XDG_DATA_HOME")
      .value_or(home(environment) + "/.local/share");
}

std::string user_config_home(const EnvironmentLookup& environment) {
  return absolute_unicode(environment, "XDG_CONFIG_HOME").value_or(home(environment) + "/.config");
}

}  // namespace quenbry
