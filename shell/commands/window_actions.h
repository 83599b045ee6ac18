#pragma once
// What the shell does with its windows for a page's request or its own menus.
#include <functional>
#include <string_view>

#include "platform/window_service.h"

namespace quenbry {

// Brings the dashboard back, hidden or not, and gives it the focus.
Result<void> show_dashboard(WindowService& windows);

// Closes the provider's open widget, or else has `open` open it; a failed opening leaves any
// widget alone.
void toggle_widget(WindowService& windows, std::string_view provider,
                   const std::function<void(std::string_view provider)>& open);

}  // namespace quenbry
