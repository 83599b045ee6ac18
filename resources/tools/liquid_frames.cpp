// Writes the liquid loop as raw RGB24 frames on standard output, for an encoder to read.
//
// usage: liquid_frames WIDTH HEIGHT FRAMES
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "liquid_field.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: liquid_frames WIDTH HEIGHT FRAMES\n";
    return 2;
  }
  int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || frames <= 0) {
    std::cerr << "liquid_frames: sizes and frame count must be positive\n";
    return 2;
  }
  // Frame i sits at phase i/frames: the frame after the last one would be the first again.
  for (int i = 0; i < frames; ++i) {
    auto rgb =
        quenbry::resources::render_liquid_frame(static_cast<double>(i) / frames, width, height);
    if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size()) {
      std::cerr << "liquid_frames: cannot write frame " << i << "\n";
      return 1;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
