#pragma once
// The desktop shell as the program sees it: a run loop with events, windows by label, and a
// shared-state registry. One implementation per platform (platform/gtk/).
#include <functional>
#include <memory>
#include <string>

#include "app/context.h"
#include "app/state_registry.h"
#include "commands/command_router.h"
#include "commands/window_service.h"

namespace quenbry {

enum class RunEvent { kReady, kExitRequested, kExit };

struct WindowEvent {
  enum class Kind { kCloseRequested, kDestroyed } kind;
  bool prevent_default = false;  // set on a close request to keep the window
};

class Application;

struct AppHooks {
  std::function<void(Application&)> setup;
  std::function<void(Application&, const std::string& label, WindowEvent&)> window_event;
  std::function<void(Application&, RunEvent)> run_event;
  std::function<CommandReply(Application&, const CommandRequest&)> command;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual StateRegistry& state() = 0;
  virtual WindowService& windows() = 0;
  virtual UrlOpener& opener() = 0;
  // Runs until the loop ends; `run_event` receives every application event.
  virtual void run() = 0;
};

// Builds the application (opens the display, registers the scheme and the channel).
// Throws std::runtime_error when that fails.
std::unique_ptr<Application> build_application(AppContext context, AppHooks hooks);

}  // namespace quenbry
