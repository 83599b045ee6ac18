// The status icon as a StatusNotifierItem through Ayatana's application indicator.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <array>
#include <string>

#include "common/providers.h"
#include "desktop/desktop_platform.h"
#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

// The menu is built once and afterwards only relabelled: show finds a figure's item by its index
// in kProviders, the same index build_menu stored it under. The menu's callbacks hold this object
// as a bare pointer, so it must keep its address for as long as the menu can be used.
class AyatanaStatusIcon final : public StatusIcon {
 public:
  AyatanaStatusIcon(const std::filesystem::path& icon_dir, StatusMenuActions actions)
      : actions_(std::move(actions)) {
    indicator_.reset(app_indicator_new_with_path(
        "quenbry", std::string(status_icon_name(StatusLevel::kNeutral)).c_str(),
        APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str()));
    app_indicator_set_title(indicator_.get(), "Quenbry");
    // Needs indicator_ to exist, as it ends by attaching the menu to it. The icon is made active
    // only after that, so it does not appear without its menu.
    build_menu();
    app_indicator_set_status(indicator_.get(), APP_INDICATOR_STATUS_ACTIVE);
  }

  ~AyatanaStatusIcon() override {
    if (menu_) gtk_widget_destroy(GTK_WIDGET(menu_));
  }

  void show(const StatusView& view) override {
    const std::string icon(status_icon_name(view.level));
    // The title also serves as the icon's description for assistive technology.
    app_indicator_set_icon_full(indicator_.get(), icon.c_str(), view.title.c_str());
    app_indicator_set_title(indicator_.get(), view.title.c_str());
    for (std::size_t i = 0; i < figure_items_.size(); ++i) {
      // Lines are matched by key, so the order of view.providers does not matter. If a key comes
      // twice the last one wins; a provider with no line has its item emptied and hidden.
      const ProviderLine* line = nullptr;
      for (const auto& candidate : view.providers)
        if (candidate.provider == kProviders[i].key) line = &candidate;
      gtk_menu_item_set_label(figure_items_[i], line ? line->line.c_str() : "");
      gtk_widget_set_visible(GTK_WIDGET(figure_items_[i]), line != nullptr);
    }
  }

 private:
  // A null on_activate leaves the item without a handler, as the figures need. The menu owns the
  // item once it is appended, so the returned pointer is borrowed and good only while the menu
  // keeps the item.
  GtkMenuItem* add_item(const char* label, GCallback on_activate, gpointer data) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    if (on_activate) g_signal_connect(item, "activate", on_activate, data);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    gtk_widget_show(item);
    return GTK_MENU_ITEM(item);
  }

  void add_separator() {
    GtkWidget* separator = gtk_separator_menu_item_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), separator);
    gtk_widget_show(separator);
  }

  // The figures first (read only), then what the user can do.
  void build_menu() {
    menu_ = GTK_MENU(gtk_menu_new());
    // Without a reference of our own, menu_ could dangle once the indicator lets go of its menu.
    g_object_ref_sink(menu_);
    for (std::size_t i = 0; i < kProviders.size(); ++i) {
      // Insensitive, so a figure cannot be chosen, and hidden until show has a line for it.
      figure_items_[i] = add_item("", nullptr, nullptr);
      gtk_widget_set_sensitive(GTK_WIDGET(figure_items_[i]), FALSE);
      gtk_widget_hide(GTK_WIDGET(figure_items_[i]));
    }
    add_separator();
    // The unary plus turns the lambda into a plain function pointer that G_CALLBACK can cast. It
    // can capture nothing, so the object travels as the signal's data.
    add_item("Open dashboard", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
               static_cast<AyatanaStatusIcon*>(self)->actions_.open_dashboard();
             }),
             this);
    for (const Provider& entry : kProviders) {
      const std::string label = std::string(entry.name) + " widget";
      GtkMenuItem* item =
          add_item(label.c_str(), G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                     // The handler's one data pointer already carries the object, so the
                     // provider's key is read from the item it was attached to.
                     auto* provider =
                         static_cast<const char*>(g_object_get_data(G_OBJECT(item), "provider"));
                     static_cast<AyatanaStatusIcon*>(self)->actions_.toggle_widget(provider);
                   }),
                   this);
      // The keys are string literals: terminated, and alive as long as the program.
      g_object_set_data(G_OBJECT(item), "provider", const_cast<char*>(entry.key.data()));
    }
    add_separator();
    add_item("Quit", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
               static_cast<AyatanaStatusIcon*>(self)->actions_.quit();
             }),
             this);
    app_indicator_set_menu(indicator_.get(), menu_);
  }

  StatusMenuActions actions_;
  support::GObjectPtr<AppIndicator> indicator_;
  GtkMenu* menu_ = nullptr;  // our reference, taken from the floating one
  // Same order and length as kProviders; the items belong to menu_.
  std::array<GtkMenuItem*, kProviders.size()> figure_items_{};
};

}  // namespace

std::unique_ptr<StatusIcon> make_status_icon(const std::filesystem::path& icon_dir,
                                             StatusMenuActions actions) {
  return std::make_unique<AyatanaStatusIcon>(icon_dir, std::move(actions));
}

}  // namespace quenbry
