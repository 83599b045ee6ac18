#pragma once
// The status icon, the alerts and the desktop's light or dark preference, set up once the
// application is ready.
#include "platform/application.h"

namespace quenbry {

class DesktopIntegration;

void install_desktop_integration(Application& app);
// The integration installed above, or null before (or without) it.
DesktopIntegration* desktop_integration(Application& app);
// Keeps the pages' `prefers-color-scheme` following the desktop's settings portal, live.
void follow_desktop_color_scheme(Application& app);

}  // namespace quenbry
