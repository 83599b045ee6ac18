#pragma once
// How a page's view reaches the screen: composited by the engine, or painted without compositing.
#include <string_view>

namespace quenbry {

enum class ViewPainting { kComposited, kPainted };

// `window_label`: `main` (the dashboard) or `widget-<provider>`.
ViewPainting view_painting(std::string_view window_label);

}  // namespace quenbry
