#include "platform/gtk/view_painting.h"

#include <gtk/gtk.h>

#include <string_view>

#include "desktop/view_painting.h"

namespace quenbry::gtk {
namespace {

bool desktop_animations(GtkSettings* desktop) {
  gboolean enabled = TRUE;
  g_object_get(desktop, "gtk-enable-animations", &enabled, nullptr);
  return enabled;
}

void apply(WebKitSettings* settings, std::string_view label, GtkSettings* desktop) {
  ViewPaintingInputs inputs{.window_label = label, .desktop_animations = desktop_animations(desktop)};
  WebKitHardwareAccelerationPolicy policy =
      view_painting(inputs) == ViewPainting::kPainted
          ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
          : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  if (webkit_settings_get_hardware_acceleration_policy(settings) != policy)
    webkit_settings_set_hardware_acceleration_policy(settings, policy);
}

constexpr char kLabelKey[] = "quenbry-window-label";

void on_desktop_animations_changed(GtkSettings* desktop, GParamSpec*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  const auto* label = static_cast<const gchar*>(g_object_get_data(G_OBJECT(view), kLabelKey));
  apply(webkit_web_view_get_settings(view), label ? label : "", desktop);
}

}  // namespace

void set_desktop_painting(WebKitSettings* settings, std::string_view label) {
  if (GtkSettings* desktop = gtk_settings_get_default()) apply(settings, label, desktop);
}

void follow_desktop_painting(WebKitWebView* view, std::string_view window_label) {
  GtkSettings* desktop = gtk_settings_get_default();
  if (!desktop) return;
  g_object_set_data_full(G_OBJECT(view), kLabelKey, g_strndup(window_label.data(), window_label.size()),
                         g_free);
  // Disconnected when the view goes.
  g_signal_connect_object(desktop, "notify::gtk-enable-animations",
                          G_CALLBACK(on_desktop_animations_changed), view, GConnectFlags(0));
}

}  // namespace quenbry::gtk
