#pragma once
// The status icon and the alerts, set up once the application is ready.
#include "platform/application.h"

namespace quenbry {

class DesktopIntegration;

void install_desktop_integration(Application& app);
// The integration installed above, or null before (or without) it.
DesktopIntegration* desktop_integration(Application& app);

}  // namespace quenbry
