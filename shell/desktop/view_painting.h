#pragma once
// How a page's view reaches the screen: composited by the engine, or painted without compositing.
namespace quenbry {

enum class ViewPainting { kComposited, kPainted };

// What the choice depends on, as the desktop and the window tell it.
struct ViewPaintingInputs {
  bool desktop_animations = true;  // the desktop's animation setting (off: reduced motion)
};

ViewPainting view_painting(const ViewPaintingInputs& inputs);

}  // namespace quenbry
