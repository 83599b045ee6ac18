#pragma once
// A view's hardware-acceleration policy, following the desktop's animation setting.
#include <webkit2/webkit2.h>

namespace quenbry::gtk {

// The policy for the desktop's settings as they are, on a view's settings before the view is
// made: a view whose page starts composited and is then switched takes its web process down
// when the view shares that process with another (a widget beside the dashboard).
void set_desktop_painting(WebKitSettings* settings);

// The view's policy again whenever the desktop's settings change, for as long as the view lives.
void follow_desktop_painting(WebKitWebView* view);

}  // namespace quenbry::gtk
