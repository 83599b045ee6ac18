// The glowing liquid of the orbs, drawn procedurally so that the loop is ours and seamless.
#pragma once

#include <cstdint>
#include <vector>

namespace quenbry::resources {

// One frame of the loop as packed 8-bit RGB, row-major. `phase` is the position in the loop
// in [0, 1); every motion is periodic in it, so phase 1 draws the same picture as phase 0.
std::vector<std::uint8_t> render_liquid_frame(double phase, int width, int height);

}  // namespace quenbry::resources
