#pragma once
// The desktop shell as the program sees it: a single-instance application with a run loop,
// named actions, windows by label and a shared-state registry. One implementation per platform
// (platform/gtk/); every policy lives in the hooks (lifecycle/hooks.cpp).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_reply.h"
#include "platform/command_request.h"
#include "platform/window_service.h"
#include "common/state_registry.h"
#include "platform/app_context.h"

namespace quenbry {

enum class RunEvent { kReady, kExitRequested, kExit };

struct WindowEvent {
  enum class Kind { kCloseRequested, kDestroyed } kind;
  bool prevent_default = false;  // set on a close request to keep the window
};

class Application;

using CommandHook = std::function<CommandReply(Application&, const CommandRequest&)>;

struct AppHooks {
  // Once, when the run loop is ready and `main` exists.
  std::function<void(Application&)> setup;
  // Another launch of the program while this one runs.
  std::function<void(Application&)> activated_again;
  std::function<void(Application&, const std::string& label, WindowEvent&)> window_event;
  std::function<void(Application&, RunEvent)> run_event;
  CommandHook command;
  // A WebDriver session asks for a browsing context: the label of the window to hand it.
  std::function<std::string(Application&)> automation_window;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual StateRegistry& state() = 0;
  virtual WindowService& windows() = 0;
  virtual UrlOpener& opener() = 0;

  // Runs until the loop ends and answers the process's exit status. A launch that finds
  // another instance running hands over to it (`activated_again` there) and answers 0 at once.
  virtual int run() = 0;
  // The exit-requested event, then the loop ends. Safe to call more than once.
  virtual void request_exit() = 0;

  // Application-wide actions ("app.NAME" on GTK), reachable from shortcuts, menus and
  // notifications. `accelerators` use GTK's notation, "<Primary>q" being Ctrl+Q here.
  virtual void add_action(const std::string& name, std::function<void()> activate) = 0;
  virtual void set_accelerators(const std::string& action,
                                const std::vector<std::string>& accelerators) = 0;
  // The label of the window that has the keyboard focus, if one of ours does.
  virtual std::optional<std::string> focused_window() = 0;
  // Runs `script` in the page of window `label`, not waiting for its result.
  virtual Result<void> run_page_script(const std::string& label, const std::string& script) = 0;
};

// Builds the application (opens the display, registers the scheme and the channel).
// Throws std::runtime_error when that fails.
std::unique_ptr<Application> build_application(AppContext context, AppHooks hooks);

}  // namespace quenbry
