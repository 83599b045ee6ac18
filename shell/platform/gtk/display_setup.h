#pragma once
// Which display server the shell talks to, and what its widgets can be there.
#include <gtk/gtk.h>

#include "platform/display_route.h"

namespace quenbry::gtk {

// Asks the compositor named by WAYLAND_DISPLAY whether it offers layer-shell.
bool compositor_offers_layer_shell();

// Chooses the route and, for XWayland, restricts GDK to its X11 backend. Before gtk_init.
DisplayRoute prepare_display_route();

// Once GTK is open: whether widgets become layer surfaces. On a Wayland display without
// layer-shell it says once on standard error why widgets cannot stay on top.
bool widgets_as_layer_surfaces(GdkDisplay* display);

}  // namespace quenbry::gtk
