#include "lifecycle/hooks.h"

#include <memory>
#include <string_view>

#include "backend/supervisor.h"
#include "commands/window_actions.h"

namespace quenbry {
namespace {

constexpr std::string_view kMainLabel = "main";

// Linux stand-ins for the application menu's Quit and Close Window.
struct Shortcut {
  const char* action;
  const char* accelerator;
};
constexpr Shortcut kShortcuts[] = {
    {kQuitAction, "<Primary>q"},
    {kCloseWindowAction, "<Primary>w"},
};

void close_focused_window(Application& app) {
  // A close request: `main` hides through the window-event hook, widgets close.
  if (auto label = app.focused_window()) (void)app.windows().close(*label);
}

void install_actions(Application& app) {
  app.add_action(kShowDashboardAction, [&app] { show_dashboard(app); });
  app.add_action(kQuitAction, [&app] { app.request_exit(); });
  app.add_action(kCloseWindowAction, [&app] { close_focused_window(app); });
  for (const Shortcut& shortcut : kShortcuts)
    app.set_accelerators(shortcut.action, {shortcut.accelerator});
}

// A WebDriver session's first browsing context is the dashboard; later ones get new windows.
struct AutomationWindows {
  bool gave_main = false;
  int opened = 0;
};

std::string automation_window(Application& app, AutomationWindows& state) {
  if (!state.gave_main) {
    state.gave_main = true;
    return std::string(kMainLabel);
  }
  WindowSettings settings;
  settings.label = "automation-" + std::to_string(++state.opened);
  settings.page = "index.html";
  (void)app.windows().create(settings);
  return settings.label;
}

}  // namespace

void show_dashboard(Application& app) { (void)show_dashboard(app.windows()); }

void setup_hook(Application& app, const std::string& executable_dir) {
  install_actions(app);
  spawn_backend(app.state(), executable_dir);
}

void activated_again_hook(Application& app) { show_dashboard(app); }

// Closing the dashboard only hides it: the application, its widgets and the backend go on.
// Should every window be gone all the same, nothing is left to reach the app: it exits.
void window_event_hook(Application& app, const std::string& label, WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::kCloseRequested:
      if (label != kMainLabel) return;
      event.prevent_default = true;
      (void)app.windows().hide(label);
      return;
    case WindowEvent::Kind::kDestroyed:
      if (app.windows().labels().empty()) app.request_exit();
      return;
  }
}

void exit_hook(Application& app, RunEvent event) {
  if (event == RunEvent::kExitRequested) kill_backend(app.state());
}

AppHooks program_hooks(CommandHook commands, std::string executable_dir) {
  auto automation = std::make_shared<AutomationWindows>();
  AppHooks hooks;
  hooks.setup = [executable_dir = std::move(executable_dir)](Application& app) {
    setup_hook(app, executable_dir);
  };
  hooks.activated_again = activated_again_hook;
  hooks.window_event = window_event_hook;
  hooks.run_event = exit_hook;
  hooks.command = std::move(commands);
  hooks.automation_window = [automation](Application& app) {
    return automation_window(app, *automation);
  };
  return hooks;
}

}  // namespace quenbry
