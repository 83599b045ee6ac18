#pragma once
// The status icon, the alerts and the desktop's light or dark preference, set up once the
// application is ready.
#include <filesystem>

#include "platform/application.h"

namespace quenbry {

class DesktopIntegration;

// `executable`: the running shell, beside which the installed icons are looked for.
void install_desktop_integration(Application& app, const std::filesystem::path& executable);
// The integration installed above, or null before (or without) it.
DesktopIntegration* desktop_integration(Application& app);
// Keeps the pages' `prefers-color-scheme` following the desktop's settings portal, live.
void follow_desktop_color_scheme(Application& app);

}  // namespace quenbry
