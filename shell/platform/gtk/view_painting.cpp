#include "platform/gtk/view_painting.h"

#include <gtk/gtk.h>

#include "desktop/view_painting.h"

namespace quenbry::gtk {
namespace {

bool desktop_animations(GtkSettings* desktop) {
  gboolean enabled = TRUE;
  g_object_get(desktop, "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

void apply(WebKitSettings* settings, GtkSettings* desktop) {
  WebKitHardwareAccelerationPolicy policy =
      view_painting({.desktop_animations = desktop_animations(desktop)}) == ViewPainting::kPainted
          ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
          : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  // Setting the same value again would still make the engine reconsider its compositing.
  if (webkit_settings_get_hardware_acceleration_policy(settings) != policy)
    webkit_settings_set_hardware_acceleration_policy(settings, policy);
}

void on_desktop_animations_changed(GtkSettings* desktop, GParamSpec*, gpointer view) {
  apply(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), desktop);
}

}  // namespace

void set_desktop_painting(WebKitSettings* settings) {
  if (GtkSettings* desktop = gtk_settings_get_default()) apply(settings, desktop);
}

void follow_desktop_painting(WebKitWebView* view) {
  GtkSettings* desktop = gtk_settings_get_default();
  if (!desktop) return;
  // Disconnected with the view.
  g_signal_connect_object(desktop, "notify::gtk-enable-animations",
                          G_CALLBACK(on_desktop_animations_changed), view, GConnectFlags(0));
}

}  // namespace quenbry::gtk
