// The desktop's colour scheme from the settings portal on the session bus, and GTK's dark
// preference set from it (the web engine reads that setting for `prefers-color-scheme`).
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <utility>

#include "native/gobject_ptr.h"
#include "platform/color_scheme.h"

namespace quenbry {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
constexpr const char* kDarkSetting = "gtk-application-prefer-dark-theme";
// A portal that is slow to start must not leave the question open for the default 25 s.
constexpr int kCallTimeoutMs = 5000;

using GVariantPtr = support::GHandle<GVariant, g_variant_unref>;

// The value inside however many variants it comes in (`Read` wraps it twice, `ReadOne` once).
ColorScheme scheme_from_variant(GVariant* value) {
  GVariantPtr held(g_variant_ref(value));
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (!g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32)) return ColorScheme::kNoPreference;
  return color_scheme_from_portal(g_variant_get_uint32(held.get()));
}

bool cancelled(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

class PortalColorSchemeSource final : public ColorSchemeSource {
 public:
  PortalColorSchemeSource() : cancellable_(g_cancellable_new()) {}
  PortalColorSchemeSource(const PortalColorSchemeSource&) = delete;
  PortalColorSchemeSource& operator=(const PortalColorSchemeSource&) = delete;

  ~PortalColorSchemeSource() override {
    // Pending answers find the call cancelled and never reach this object.
    g_cancellable_cancel(cancellable_.get());
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }

  void watch(Listener listener) override {
    listener_ = std::move(listener);
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), on_bus, this);
  }

 private:
  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &raw);
    support::GErrorPtr error(raw);
    if (cancelled(raw)) return;
    auto* self = static_cast<PortalColorSchemeSource*>(data);
    if (bus == nullptr) return self->tell(ColorScheme::kNoPreference);
    self->bus_.reset(bus);
    // Listening first, so that no change between the question and its answer is missed.
    self->subscription_ = g_dbus_connection_signal_subscribe(
        bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
        G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, self, nullptr);
    self->read("ReadOne", on_read_one);
  }

  void read(const char* method, GAsyncReadyCallback done) {
    g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                           g_variant_new("(ss)", kAppearance, kColorSchemeKey),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                           cancellable_.get(), done, this);
  }

  // Portals before version 2 have only `Read`.
  static void on_read_one(GObject* bus, GAsyncResult* result, gpointer data) {
    answered(bus, result, data, [](PortalColorSchemeSource& self, const GError* error) {
      if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
        self.read("Read", on_read);
        return true;
      }
      return false;
    });
  }

  static void on_read(GObject* bus, GAsyncResult* result, gpointer data) {
    answered(bus, result, data, [](PortalColorSchemeSource&, const GError*) { return false; });
  }

  // `retry` may ask again instead of taking a failure as "no preference".
  template <class Retry>
  static void answered(GObject* bus, GAsyncResult* result, gpointer data, Retry retry) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
    support::GErrorPtr error(raw);
    if (cancelled(raw)) return;
    auto& self = *static_cast<PortalColorSchemeSource*>(data);
    // A change signalled meanwhile is newer than this answer.
    if (self.changed_) return;
    if (!reply) {
      if (!retry(self, raw)) self.tell(ColorScheme::kNoPreference);
      return;
    }
    GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
    self.tell(scheme_from_variant(value.get()));
  }

  static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* key = nullptr;
    g_variant_get_child(parameters, 1, "&s", &key);
    if (g_strcmp0(key, kColorSchemeKey) != 0) return;
    auto& self = *static_cast<PortalColorSchemeSource*>(data);
    self.changed_ = true;
    GVariantPtr value(g_variant_get_child_value(parameters, 2));
    self.tell(scheme_from_variant(value.get()));
  }

  void tell(ColorScheme scheme) {
    if (listener_) listener_(scheme);
  }

  support::GObjectPtr<GCancellable> cancellable_;
  support::GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  bool changed_ = false;
  Listener listener_;
};

}  // namespace

std::unique_ptr<ColorSchemeSource> make_portal_color_scheme_source() {
  return std::make_unique<PortalColorSchemeSource>();
}

ColorSchemeFollower::Apply gtk_dark_preference_setter() {
  return [](DarkPreference preference) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    if (preference == DarkPreference::kFromGtkSettings) {
      // Back to what the desktop's GTK settings say (settings.ini, XSETTINGS).
      gtk_settings_reset_property(settings, kDarkSetting);
      return;
    }
    g_object_set(settings, kDarkSetting, static_cast<gboolean>(preference == DarkPreference::kDark),
                 nullptr);
  };
}

}  // namespace quenbry
