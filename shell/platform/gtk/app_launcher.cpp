// Desktop entries stand in for macOS application bundles: the entry whose Name equals the
// requested name is the application.
#include "platform/app_launcher.h"

#include <gio/gio.h>

#include <cstring>
#include <iostream>

#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

GAppInfo* find_by_name(GList* apps, const std::string& name) {
  for (GList* item = apps; item != nullptr; item = item->next) {
    auto* app = G_APP_INFO(item->data);
    const char* app_name = g_app_info_get_name(app);
    if (app_name != nullptr && name == app_name) return app;
  }
  return nullptr;
}

class DesktopAppLauncher final : public AppLauncher {
 public:
  support::Result<void> launch(const std::string& name, const std::string& web_fallback) override {
    support::GObjectListPtr apps(g_app_info_get_all());
    GAppInfo* app = find_by_name(apps.get(), name);
    if (app == nullptr) {
      // `open -a` reports a missing application itself and the command still succeeds; the
      // user still gets somewhere visible: the provider's web app.
      std::cerr << "Unable to find application named '" << name << "'; opening " << web_fallback
                << std::endl;
      GError* raw_error = nullptr;
      if (!g_app_info_launch_default_for_uri(web_fallback.c_str(), nullptr, &raw_error)) {
        support::GErrorPtr error(raw_error);
        std::cerr << "Cannot open " << web_fallback << ": "
                  << (error ? error->message : "unknown error") << std::endl;
      }
      return {};
    }
    // GIO double-forks the child, so nothing is left to reap and no main loop is needed.
    GError* raw_error = nullptr;
    if (!g_app_info_launch(app, nullptr, nullptr, &raw_error)) {
      support::GErrorPtr error(raw_error);
      return support::fail(error ? error->message : "unknown error");
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<AppLauncher> make_desktop_app_launcher() {
  return std::make_unique<DesktopAppLauncher>();
}

}  // namespace quenbry
