#pragma once
// A view's hardware-acceleration policy, from the window it shows.
#include <webkit2/webkit2.h>

#include <string_view>

namespace quenbry::gtk {

// On a view's settings before the view is made, and never changed after: switched between its
// making and its first page, a view that joins another's web process (a widget beside the
// dashboard) takes that process down.
void set_view_painting(WebKitSettings* settings, std::string_view window_label);

}  // namespace quenbry::gtk
