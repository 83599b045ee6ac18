#pragma once
// A widget on a Wayland compositor with layer-shell: a surface of the overlay layer, anchored
// to the top-right corner of one output and placed through its margins, so that it stays above
// every window where the desktop's coordinates put it.
#include <gtk/gtk.h>

#include <optional>

#include "native/result.h"
#include "platform/drag_tracker.h"

namespace quenbry::gtk {

class LayerWidget {
 public:
  // Before `window` is realised. `input` is the widget that receives the pointer (the page);
  // (x, y) are desktop coordinates of the window's top-left corner on `monitor`.
  LayerWidget(GtkWindow* window, GtkWidget* input, GdkMonitor* monitor, int x, int y, int width,
              int height);
  ~LayerWidget();
  LayerWidget(const LayerWidget&) = delete;
  LayerWidget& operator=(const LayerWidget&) = delete;

  void move_to(int x, int y);
  // Follows the pointer until the primary button that is held now is released.
  support::Result<void> start_drag();
  // Above every window, or below them (the desktop's own widgets' layer).
  void set_above(bool above);
  // The keyboard reaches the widget only while its page's menu is open: the page tells both,
  // in order, so the last word is always the page's own state.
  void keyboard_for_menu();
  void keyboard_off();

 private:
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);

  SurfacePoint origin() const;
  void place(SurfacePoint origin);
  void keyboard_off_soon();

  GtkWindow* window_;
  GtkWidget* input_;
  GdkRectangle output_{};
  int width_;
  struct Press {
    SurfacePoint origin;
    SurfacePoint pointer;
  };
  std::optional<Press> press_;  // while the primary button is held
  std::optional<DragTracker> drag_;
  guint keyboard_off_source_ = 0;
};

}  // namespace quenbry::gtk
