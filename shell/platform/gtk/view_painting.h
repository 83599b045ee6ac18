#pragma once
// A view's hardware-acceleration policy, following the desktop's animation setting.
#include <webkit2/webkit2.h>

#include <string_view>

namespace quenbry::gtk {

// The policy for the desktop's settings as they are, on a view's settings before the view is
// made: switched between its making and its first page, a view that joins another's web
// process (a widget beside the dashboard) takes that process down.
void set_desktop_painting(WebKitSettings* settings, std::string_view window_label);

// The view's policy again whenever the desktop's settings change, for as long as the view lives.
void follow_desktop_painting(WebKitWebView* view, std::string_view window_label);

}  // namespace quenbry::gtk
