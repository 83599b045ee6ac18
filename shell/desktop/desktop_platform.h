#pragma once
// The platform's status icon and notifier (platform/gtk/status_icon.cpp, notifier.cpp).
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/desktop_integration.h"

namespace quenbry {

class Application;

// A status icon showing the icons of `icon_dir`; where the desktop has no host for it, it
// simply stays unseen.
std::unique_ptr<StatusIcon> make_status_icon(const std::filesystem::path& icon_dir, StatusMenuActions actions);

// Notifications through the application object, whose click runs the application action
// `click_action` ("app.<name>"); sound through the desktop's sound theme.
std::unique_ptr<Notifier> make_notifier(Application& app, const std::filesystem::path& app_icon,
                                        const std::string& click_action);

}  // namespace quenbry
