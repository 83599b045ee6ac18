#include "desktop/view_painting.h"

namespace quenbry {

// Without a GPU the engine composites every frame through a software OpenGL, so a once-a-second
// text change costs a whole window's composite, and moving liquids cost more composited than
// painted; a painted view repaints only what changed. With a GPU the dashboard is painted only
// while the desktop's animations are off: then nothing on it moves but such texts.
// A widget stays composited: its page leaves most of its window transparent, and a painted view
// draws each repaint over what the transparent pixels held before (changed texts leave ghosts,
// repainted ones grow bolder).
ViewPainting view_painting(const ViewPaintingInputs& inputs) {
  if (inputs.window_label != "main") return ViewPainting::kComposited;
  return inputs.gpu && inputs.desktop_animations ? ViewPainting::kComposited : ViewPainting::kPainted;
}

}  // namespace quenbry
