#pragma once
// How a page's view reaches the screen: composited by the engine, or painted without compositing.
#include <string_view>

namespace quenbry {

enum class ViewPainting { kComposited, kPainted };

struct ViewPaintingInputs {
  std::string_view window_label;   // `main` (the dashboard) or `widget-<provider>`
  bool desktop_animations = true;  // the desktop's animation setting (off: reduced motion)
};

ViewPainting view_painting(const ViewPaintingInputs& inputs);

}  // namespace quenbry
