#include "desktop/view_painting.h"

namespace quenbry {

// Without a GPU the engine composites every frame through a software OpenGL: a once-a-second
// text change then costs a whole window's composite. Pages whose endless motions are held still
// (reduced motion) draw only such changes, which a painted view repaints where they happen.
ViewPainting view_painting(const ViewPaintingInputs& inputs) {
  return inputs.desktop_animations ? ViewPainting::kComposited : ViewPainting::kPainted;
}

}  // namespace quenbry
