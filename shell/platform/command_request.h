#pragma once
// What a page asks of the shell, as the platform hands it to the command hook.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quenbry {

struct CommandRequest {
  std::string label;     // the sending page's window
  std::string page_uri;  // the sending page's address
  std::string command;
  nlohmann::json args;  // untrusted
};

// The commands the shell's own page script sends for drag regions.
inline constexpr std::string_view kStartDraggingCommand = "window:start_dragging";
inline constexpr std::string_view kToggleMaximizeCommand = "window:toggle_maximize";

}  // namespace quenbry
