/*
 * Settles the display in two steps around the toolkit's start. Before it, a short-lived Wayland
 * connection lists the compositor's globals, and the result feeds the choice of route and of GDK's
 * backend. After it, the opened display decides whether widgets can be layer surfaces.
 */
#include "platform/gtk/display_setup.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell/gtk-layer-shell.h>
#include <wayland-client.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace quenbry::gtk {
namespace {

constexpr const char* kLayerShellInterface = "zwlr_layer_shell_v1";

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, kLayerShellInterface) == 0) *static_cast<bool*>(data) = true;
}

// libwayland needs a handler in each slot of the listener; a removal during the short probe
// changes nothing.
void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

bool compositor_offers_layer_shell() {
  std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(wl_display_connect(nullptr),
                                                                        wl_display_disconnect);
  if (!display) return false;
  // Declared after the display, so it is destroyed first, while the connection is still open.
  std::unique_ptr<wl_registry, decltype(&wl_registry_destroy)> registry(
      wl_display_get_registry(display.get()), wl_registry_destroy);
  bool offered = false;
  wl_registry_add_listener(registry.get(), &kRegistryListener, &offered);
  // The globals arrive as events; once the round trip returns, those announced at the start have
  // reached on_global.
  if (wl_display_roundtrip(display.get()) < 0) return false;
  return offered;
}

DisplayRoute prepare_display_route() {
  const DisplayRoute route =
      choose_display_route(process_environment, compositor_offers_layer_shell);
  // Only this process: programs the shell launches choose their own backend.
  if (route == DisplayRoute::kXWayland) gdk_set_allowed_backends("x11");
  return route;
}

bool widgets_as_layer_surfaces(GdkDisplay* display) {
  if (!GDK_IS_WAYLAND_DISPLAY(display)) return false;
  if (gtk_layer_is_supported()) return true;
  std::cerr << "quenbry: widgets open as ordinary windows: this Wayland compositor offers no "
               "layer-shell, so it places them itself and lets other windows cover them"
            << std::endl;
  return false;
}

}  // namespace quenbry::gtk
