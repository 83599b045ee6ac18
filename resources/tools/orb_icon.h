// The application icon: a dark glass orb holding glowing liquid, ringed by a progress arc.
#pragma once

#include <cstdint>
#include <vector>

namespace quenbry::resources {

// The icon at `size` by `size` pixels as 8-bit RGBA, non-premultiplied, row-major.
std::vector<std::uint8_t> render_orb_icon(int size);

}  // namespace quenbry::resources
