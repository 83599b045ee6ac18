/*
 * Works out where the bundled server, its video and the user's configuration live, and writes that
 * configuration at first need. The candidate functions just build paths; first_existing checks
 * them in order, so list order is preference. write_file_once goes through a complete temporary
 * file that is then linked to the final name.
 */
#include "backend/user_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/path_exists.h"
#include "common/synced_temporary.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;

std::string normal(const fs::path& path) { return path.lexically_normal().string(); }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace

std::vector<std::string> bundled_server_candidates(const std::string& executable_dir) {
  const fs::path dir(executable_dir);
  return {normal(dir / "../libexec/quenbry/sorvane-server"), normal(dir / "sorvane-server")};
}

std::vector<std::string> video_candidates(const std::string& server_path) {
  // A server at /opt/app/libexec/quenbry/sorvane-server leads to
  // /opt/app/share/quenbry/liquid-loop.mp4 first.
  const fs::path dir = fs::path(server_path).parent_path();
  return {normal(dir / "../../share/quenbry/liquid-loop.mp4"), normal(dir / "resources/liquid-loop.mp4")};
}

std::string user_config_path(const EnvironmentLookup& environment) {
  return user_config_home(environment) + "/quenbry/sorvane.json";
}

std::string user_config_text(std::string_view template_json, const std::optional<std::string>& video) {
  // With exceptions off, broken JSON gives a discarded value, which is not an object either, so
  // one check covers both cases.
  nlohmann::json config = nlohmann::json::parse(template_json, nullptr, false);
  if (!config.is_object()) throw std::runtime_error("the built-in backend configuration is not a JSON object");
  if (video) {
    config["video"] = *video;
  } else {
    config.erase("video");
  }
  return config.dump(2) + "\n";
}

support::Result<void> write_file_once(const std::string& path, const std::string& text) {
  if (path_exists(path)) return {};
  const std::string folder = fs::path(path).parent_path().string();
  // The temporary sits in the target's folder because a hard link cannot cross file systems.
  auto temporary = write_synced_temporary(path, folder + "/.sorvane.json.XXXXXX", text, 0600);
  if (!temporary) return support::fail(temporary.error());
  // A hard link never replaces what another start may have put there meanwhile.
  const int linked = ::link(temporary.value().c_str(), path.c_str());
  // Saved at once, since unlink may overwrite errno.
  const int link_error = errno;
  ::unlink(temporary.value().c_str());
  // EEXIST means that another start wrote the file first, which counts as done.
  if (linked != 0 && link_error != EEXIST)
    return support::fail("cannot write " + path + ": " + error_text(link_error));
  return {};
}

std::optional<std::string> first_existing(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates)
    if (path_exists(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace quenbry
