#pragma once
// The backend the shell brings along: `sorvane-server` beside the shell (installed or in the
// build folder) with the user's own configuration, written once from the built-in default.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "native/result.h"

namespace quenbry {

// Where the server may be, best first: installed under libexec, then beside the shell.
std::vector<std::string> bundled_server_candidates(const std::string& executable_dir);
// Where the liquid video may be, relative to the server: installed data, then the build folder.
std::vector<std::string> video_candidates(const std::string& server_path);

std::string user_config_path(const EnvironmentLookup& environment);

// The built-in configuration (the three real sources) with `video` set to the given file, or
// without one. Throws std::runtime_error when `template_json` is not a JSON object.
std::string user_config_text(std::string_view template_json, const std::optional<std::string>& video);

// Writes `text` to `path` (creating its folder) unless something is there already: an existing
// file is never replaced, and a crash never leaves a half-written one. nullopt: done or left
// alone; otherwise the error text.
support::Result<void> write_file_once(const std::string& path, const std::string& text);

// The first candidate that exists.
std::optional<std::string> first_existing(const std::vector<std::string>& candidates);

// The default configuration compiled into the shell.
std::string_view builtin_backend_config();

}  // namespace quenbry
