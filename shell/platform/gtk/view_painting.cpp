/*
 * Turns the choice made for a window's label into WebKit's policy: kPainted views never use
 * hardware acceleration, the others always do.
 */
#include "platform/gtk/view_painting.h"

#include "desktop/view_painting.h"

namespace quenbry::gtk {

void set_view_painting(WebKitSettings* settings, std::string_view window_label) {
  webkit_settings_set_hardware_acceleration_policy(
      settings, view_painting(window_label) == ViewPainting::kPainted
                    ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

}  // namespace quenbry::gtk
