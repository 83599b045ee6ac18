// Alerts as desktop notifications of the application object, and the theme's alert sound.
#include <canberra-gtk.h>
#include <gio/gio.h>

#include "desktop/desktop_platform.h"
#include "native/gobject_ptr.h"
#include "platform/gtk/gtk_shell.h"

namespace quenbry {
namespace {

constexpr const char* kSoundEvent = "message-new-instant";

class GNotifier final : public Notifier {
 public:
  GNotifier(GApplication* app, const std::filesystem::path& app_icon, std::string click_action)
      : app_(app), click_action_(std::move(click_action)) {
    if (!app_icon.empty()) {
      support::GObjectPtr<GFile> file(g_file_new_for_path(app_icon.c_str()));
      icon_.reset(g_file_icon_new(file.get()));
    } else {
      icon_.reset(g_themed_icon_new("quenbry"));
    }
  }

  void notify(const AlertRequest& alert) override {
    if (alert.desktop) show(alert);
    if (alert.sound) play_sound(alert);
  }

 private:
  void show(const AlertRequest& alert) {
    support::GObjectPtr<GNotification> notification(g_notification_new(alert.title.c_str()));
    if (!alert.body.empty()) g_notification_set_body(notification.get(), alert.body.c_str());
    g_notification_set_icon(notification.get(), icon_.get());
    g_notification_set_default_action(notification.get(), click_action_.c_str());
    // The same quota's newer alert replaces the older one.
    g_application_send_notification(app_, ("alert-" + alert.id).c_str(), notification.get());
  }

  // No sound server, no theme, muted: the alert has still been shown, so the error is dropped.
  static void play_sound(const AlertRequest& alert) {
    ca_context* context = ca_gtk_context_get();
    if (context == nullptr) return;
    (void)ca_context_play(context, 0, CA_PROP_EVENT_ID, kSoundEvent, CA_PROP_EVENT_DESCRIPTION, alert.title.c_str(),
                          nullptr);
  }

  GApplication* app_;
  std::string click_action_;
  support::GObjectPtr<GIcon> icon_;
};

}  // namespace

std::unique_ptr<Notifier> make_notifier(Application& app, const std::filesystem::path& app_icon,
                                        const std::string& click_action) {
  auto* shell = dynamic_cast<gtk::GtkShell*>(&app);
  if (shell == nullptr) return nullptr;
  return std::make_unique<GNotifier>(shell->g_application(), app_icon, click_action);
}

}  // namespace quenbry
