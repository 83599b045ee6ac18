#include "desktop/view_painting.h"

namespace quenbry {

// Without a GPU the engine composites every frame through a software OpenGL: each composite
// draws every layer of the window again and reads the whole window back, however little
// changed. A painted view repaints only what changed (a countdown's text, a stepping sphere, a
// liquid's frame), which costs the dashboard less in every state, its liquids moving included.
// A widget stays composited: its page leaves most of its window transparent, and a painted view
// draws each repaint over what the transparent pixels held before (changed texts leave ghosts,
// repainted ones grow bolder).
ViewPainting view_painting(std::string_view window_label) {
  return window_label == "main" ? ViewPainting::kPainted : ViewPainting::kComposited;
}

}  // namespace quenbry
