#include "desktop/view_painting.h"

namespace quenbry {

// Without a GPU the engine composites every frame through a software OpenGL, so a once-a-second
// text change costs a whole window's composite; a painted view repaints only what changed. With
// the desktop's animations off nothing on the dashboard moves but such texts.
// A widget stays composited: its page leaves most of its window transparent, and a painted view
// draws each repaint over what the transparent pixels held before (changed texts leave ghosts,
// repainted ones grow bolder).
ViewPainting view_painting(const ViewPaintingInputs& inputs) {
  if (inputs.window_label != "main") return ViewPainting::kComposited;
  return inputs.desktop_animations ? ViewPainting::kComposited : ViewPainting::kPainted;
}

}  // namespace quenbry
