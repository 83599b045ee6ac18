#pragma once
// The program's lifecycle policy: start the backend, keep `main` alive, shortcuts and actions,
// one instance, and the backend ended with the application.
#include <string>

#include "platform/application.h"

namespace quenbry {

// Application actions other parts may trigger (menus, notifications): "app.<name>" on GTK.
inline constexpr const char* kShowDashboardAction = "show-dashboard";
inline constexpr const char* kQuitAction = "quit";
inline constexpr const char* kCloseWindowAction = "close-window";

// `executable_dir`: the running shell's folder, where a bundled backend is looked for.
void setup_hook(Application& app, const std::string& executable_dir);
void activated_again_hook(Application& app);
void window_event_hook(Application& app, const std::string& label, WindowEvent& event);
void exit_hook(Application& app, RunEvent event);

// Brings the dashboard back and gives it the focus.
void show_dashboard(Application& app);

// Every hook of the program, automation's window policy included.
AppHooks program_hooks(CommandHook commands, std::string executable_dir);

}  // namespace quenbry
