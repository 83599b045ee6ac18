#include "app/hooks.h"

#include "backend/supervisor.h"

namespace quenbry {

void setup_hook(Application& app) { spawn_backend(app.state()); }

// Closing the dashboard only hides it: the application, its widgets and the backend go on.
void window_event_hook(Application& app, const std::string& label, WindowEvent& event) {
  if (label != "main" || event.kind != WindowEvent::Kind::kCloseRequested) return;
  event.prevent_default = true;
  (void)app.windows().hide(label);
}

void exit_hook(Application& app, RunEvent event) {
  if (event == RunEvent::kExitRequested) kill_backend(app.state());
}

}  // namespace quenbry
