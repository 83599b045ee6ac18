/*
 * Builds the status icon and the notifier and stores both in the application's state as one
 * DesktopIntegration, which desktop_integration() looks up later. The colour scheme follower is
 * kept in the same state. The menu actions hold the application by reference, so it must outlive
 * the icon.
 */
#include "app/desktop_setup.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "commands/window_actions.h"
#include "common/window_labels.h"
#include "desktop/desktop_integration.h"
#include "desktop/desktop_platform.h"
#include "desktop/desktop_resources.h"
#include "lifecycle/hooks.h"
#include "platform/color_scheme.h"
#include "platform/page_events.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;

// The dashboard page owns where widgets go, so the status menu asks it to open one.
constexpr const char* kOpenWidgetEvent = "quenbry:open-widget";

}  // namespace

void install_desktop_integration(Application& app, const fs::path& executable) {
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing.
  auto resources = find_desktop_resources(executable, QUENBRY_RESOURCES_OUT, [](const fs::path& p) {
    std::error_code ignored;
    return fs::exists(p, ignored);
  });

  std::unique_ptr<StatusIcon> icon;
  if (resources) {
    StatusMenuActions actions{
        [&app] { show_dashboard(app); },
        [&app](const std::string& provider) {
          // The callback receives the widget's key and passes it to the dashboard page as the
          // event's `provider` field.
          toggle_widget(app.windows(), provider, [&app](std::string_view key) {
            (void)dispatch_page_event(app, std::string(kDashboardLabel), kOpenWidgetEvent,
                                      {{"provider", key}});
          });
        },
        [&app] { app.request_exit(); },
    };
    icon = make_status_icon(resources->status_icon_dir, std::move(actions));
  } else {
    std::fprintf(stderr, "quenbry: no status icons found beside %s; running without a status icon\n",
                 executable.c_str());
  }
  // Alerts do not depend on the icons: without resources the notifier gets an empty icon path.
  auto notifier = make_notifier(app, resources ? resources->app_icon : fs::path(),
                                std::string("app.") + kShowDashboardAction);
  // Stored even when `icon` is null, so a non-null desktop_integration() does not prove there is a
  // status icon.
  app.state().manage(std::make_shared<DesktopIntegration>(std::move(icon), std::move(notifier)));
}

DesktopIntegration* desktop_integration(Application& app) { return app.state().try_get<DesktopIntegration>(); }

void follow_desktop_color_scheme(Application& app) {
  app.state().manage(std::make_shared<ColorSchemeFollower>(make_portal_color_scheme_source(),
                                                           gtk_dark_preference_setter()));
}

}  // namespace quenbry
