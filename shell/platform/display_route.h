#pragma once
// How the shell meets the desktop's display server, decided before the toolkit opens it.
#include <functional>

#include "common/environment.h"

namespace quenbry {

enum class DisplayRoute {
  kX11,           // an X session: windows are placed and kept above by the window manager
  kLayerShell,    // Wayland with layer-shell: widgets are layer surfaces over every window
  kXWayland,      // Wayland without it but with X11 compatibility: the shell runs as an X client
  kPlainWayland,  // Wayland alone: widgets are ordinary windows
  kUserChoice,    // GDK_BACKEND names the toolkit's backend: left as the user set it
};

// `offers_layer_shell` asks the compositor; it is called only when the answer matters.
DisplayRoute choose_display_route(const EnvironmentLookup& environment,
                                  const std::function<bool()>& offers_layer_shell);

}  // namespace quenbry
