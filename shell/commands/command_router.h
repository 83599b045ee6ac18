#pragma once
// One entry for every page request: each command is declared once, with the windows that may
// send it, the checking of its arguments and its handler.
#include "desktop/desktop_settings.h"
#include "platform/command_reply.h"
#include "platform/command_request.h"
#include "platform/window_service.h"

namespace quenbry {

class AppLauncher;
class DesktopIntegration;

struct CommandServices {
  WindowService& windows;
  UrlOpener& opener;
  AppLauncher& launcher;
  DesktopSettings& desktop;
  DesktopIntegration* integration = nullptr;  // none until the application is set up
};

CommandReply dispatch_command(const CommandRequest& request, CommandServices& services);

}  // namespace quenbry
