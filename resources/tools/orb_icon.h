// The application icon: a dark glass orb holding glowing liquid, ringed by a progress arc.
#pragma once

#include <cstdint>
#include <vector>

namespace quenbry::resources {

struct Rgb {
  double r, g, b;
};

// The liquid's colours (`deep` low in the glass, `glow` at its hottest) and the arc's, from 12
// o'clock to its end. The application icon is warm; the status icon's variants tell the lowest share.
struct OrbPalette {
  Rgb deep, glow, arc_start, arc_end;
};

inline constexpr OrbPalette kWarmPalette{
    {0.80, 0.22, 0.0}, {1.0, 0.86, 0.45}, {1.0, 0.78, 0.30}, {1.0, 0.45, 0.0}};

// The icon at `size` by `size` pixels as 8-bit RGBA, non-premultiplied, row-major.
std::vector<std::uint8_t> render_orb_icon(int size, const OrbPalette& palette = kWarmPalette);

}  // namespace quenbry::resources
