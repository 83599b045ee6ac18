#pragma once
// One entry for every page request: permission check, argument checks, then the handler.
#include <nlohmann/json.hpp>
#include <string>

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

CommandReply dispatch_command(const CommandRequest& request, CommandServices& services);

}  // namespace quenbry
