#pragma once
// The program's lifecycle policy: start the backend, keep `main` alive, kill the backend at exit.
#include <string>

#include "platform/application.h"

namespace quenbry {

void setup_hook(Application& app);
void window_event_hook(Application& app, const std::string& label, WindowEvent& event);
void exit_hook(Application& app, RunEvent event);

}  // namespace quenbry
