#pragma once
// The status icon and the alerts, set up once the application is ready.
#include <filesystem>

#include "platform/application.h"

namespace quenbry {

class DesktopIntegration;

// `executable`: the running shell, beside which the installed icons are looked for.
void install_desktop_integration(Application& app, const std::filesystem::path& executable);
// The integration installed above, or null before (or without) it.
DesktopIntegration* desktop_integration(Application& app);

}  // namespace quenbry
