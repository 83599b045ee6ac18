/*
 * Picks the route by elimination, the user's own setting first, and stops at the first answer; an
 * empty variable counts as unset.
 */
#include "platform/display_route.h"

namespace quenbry {
namespace {

bool is_set(const EnvironmentLookup& environment, const char* name) {
  const auto value = environment(name);
  return value.has_value() && !value->empty();
}

}  // namespace

DisplayRoute choose_display_route(const EnvironmentLookup& environment,
                                  const std::function<bool()>& offers_layer_shell) {
  if (is_set(environment, "GDK_BACKEND")) return DisplayRoute::kUserChoice;
  if (!is_set(environment, "WAYLAND_DISPLAY")) return DisplayRoute::kX11;
  if (offers_layer_shell()) return DisplayRoute::kLayerShell;
  // With WAYLAND_DISPLAY and DISPLAY both set and no layer-shell, the result is kXWayland.
  if (is_set(environment, "DISPLAY")) return DisplayRoute::kXWayland;
  return DisplayRoute::kPlainWayland;
}

}  // namespace quenbry
