#pragma once
// One entry for every page request: each command is declared once, with the windows that may
// send it, the checking of its arguments and its handler.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/command_reply.h"
#include "commands/desktop_settings.h"
#include "commands/window_service.h"

namespace quenbry {

class AppLauncher;
class DesktopIntegration;

struct CommandRequest {
  std::string label;     // the sending page's window
  std::string page_uri;  // the sending page's address
  std::string command;
  nlohmann::json args;  // untrusted
};

struct CommandServices {
  WindowService& windows;
  UrlOpener& opener;
  AppLauncher& launcher;
  DesktopSettings& desktop;
  DesktopIntegration* integration = nullptr;  // none until the application is set up
};

// The commands the shell's own page script sends for drag regions.
inline constexpr std::string_view kStartDraggingCommand = "window:start_dragging";
inline constexpr std::string_view kToggleMaximizeCommand = "window:toggle_maximize";

CommandReply dispatch_command(const CommandRequest& request, CommandServices& services);

}  // namespace quenbry
