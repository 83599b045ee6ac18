#include "platform/gtk/layer_widget.h"

#include <gtk-layer-shell/gtk-layer-shell.h>

namespace quenbry::gtk {
namespace {

constexpr const char* kNamespace = "quenbry-widget";

}  // namespace

LayerWidget::LayerWidget(GtkWindow* window, GtkWidget* input, GdkMonitor* monitor, int x, int y,
                         int width, int height)
    : window_(window), input_(input), width_(width) {
  // A layer surface takes the size its content asks for; a web view asks for none.
  gtk_widget_set_size_request(GTK_WIDGET(window_), width, height);
  gtk_layer_init_for_window(window_);
  gtk_layer_set_namespace(window_, kNamespace);
  gtk_layer_set_layer(window_, GTK_LAYER_SHELL_LAYER_OVERLAY);
  // A fixed output: margins only mean a place on a known one.
  if (monitor) {
    gtk_layer_set_monitor(window_, monitor);
    gdk_monitor_get_geometry(monitor, &output_);
  }
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(window_, GTK_LAYER_SHELL_EDGE_RIGHT, TRUE);
  // Panels keep their room; the widget takes none from windows.
  gtk_layer_set_exclusive_zone(window_, 0);
  gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
  move_to(x, y);

  // Before the page's own handlers: the page still sees every event.
  g_signal_connect(input_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(input_, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(input_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

LayerWidget::~LayerWidget() {
  if (keyboard_off_source_) g_source_remove(keyboard_off_source_);
  g_signal_handlers_disconnect_by_data(input_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
}

// The right margin counts from the output's right edge: as a place, it is x = -right.
SurfacePoint LayerWidget::origin() const {
  return {-gtk_layer_get_margin(window_, GTK_LAYER_SHELL_EDGE_RIGHT),
          gtk_layer_get_margin(window_, GTK_LAYER_SHELL_EDGE_TOP)};
}

void LayerWidget::place(SurfacePoint origin) {
  gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_RIGHT, -origin.x);
  gtk_layer_set_margin(window_, GTK_LAYER_SHELL_EDGE_TOP, origin.y);
}

void LayerWidget::move_to(int x, int y) {
  place({x + width_ - (output_.x + output_.width), y - output_.y});
}

support::Result<void> LayerWidget::start_drag() {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!surface || !pointer) return support::fail("no pointer over the widget");
  gint x = 0, y = 0;
  GdkModifierType buttons{};
  gdk_window_get_device_position(surface, pointer, &x, &y, &buttons);
  // The press that asked for the drag may be over already.
  if (!(buttons & GDK_BUTTON1_MASK)) return {};
  // The page asks a moment after the press, and the pointer may have moved since: the grab
  // point is where the press was.
  if (press_) {
    drag_.emplace(press_->origin, press_->pointer);
  } else {
    drag_.emplace(origin(), SurfacePoint{x, y});
  }
  return {};
}

void LayerWidget::set_above(bool above) {
  gtk_layer_set_layer(window_,
                      above ? GTK_LAYER_SHELL_LAYER_OVERLAY : GTK_LAYER_SHELL_LAYER_BOTTOM);
}

void LayerWidget::keyboard_for_menu() {
  if (keyboard_off_source_) {
    g_source_remove(keyboard_off_source_);
    keyboard_off_source_ = 0;
  }
  // Exclusive hands the keyboard over at once; on-demand (from the focus on) lets the user
  // click it away to another window.
  if (gtk_layer_get_keyboard_mode(window_) == GTK_LAYER_SHELL_KEYBOARD_MODE_NONE)
    gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
}

void LayerWidget::keyboard_off() {
  if (keyboard_off_source_) {
    g_source_remove(keyboard_off_source_);
    keyboard_off_source_ = 0;
  }
  gtk_layer_set_keyboard_mode(window_, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

// After the page has had the event that closes its menu.
void LayerWidget::keyboard_off_soon() {
  if (keyboard_off_source_) return;
  keyboard_off_source_ = g_timeout_add(
      0,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<LayerWidget*>(data);
        self->keyboard_off_source_ = 0;
        self->keyboard_off();
        return G_SOURCE_REMOVE;
      },
      this);
}

// The keyboard follows the page's word on its menu, not the secondary press: a closing's word
// can arrive after the next press, and would take the keyboard from the menu that press opened.
gboolean LayerWidget::on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<LayerWidget*>(data);
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (event->button == GDK_BUTTON_PRIMARY)
    self->press_ =
        Press{self->origin(), {static_cast<int>(event->x_root), static_cast<int>(event->y_root)}};
  return FALSE;
}

gboolean LayerWidget::on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<LayerWidget*>(data);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  self->press_.reset();
  if (self->drag_) {
    self->place(self->drag_->release(
        {static_cast<int>(event->x_root), static_cast<int>(event->y_root)}, event->time));
    self->drag_.reset();
  }
  return FALSE;
}

// Root coordinates of a layer surface are its own: GDK knows no place for it.
gboolean LayerWidget::on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<LayerWidget*>(data);
  if (self->drag_) {
    if (!(event->state & GDK_BUTTON1_MASK)) {
      self->drag_.reset();
      return FALSE;
    }
    self->place(self->drag_->follow(
        {static_cast<int>(event->x_root), static_cast<int>(event->y_root)}, event->time));
  }
  return FALSE;
}

gboolean LayerWidget::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval == GDK_KEY_Escape) static_cast<LayerWidget*>(self)->keyboard_off_soon();
  return FALSE;
}

gboolean LayerWidget::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<LayerWidget*>(data);
  if (gtk_layer_get_keyboard_mode(self->window_) == GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE)
    gtk_layer_set_keyboard_mode(self->window_, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
  return FALSE;
}

gboolean LayerWidget::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<LayerWidget*>(data)->keyboard_off_soon();
  return FALSE;
}

}  // namespace quenbry::gtk
