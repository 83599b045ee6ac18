// Renders the application icon at every size the bundles need and writes the icon files.
//
// usage: make_icons OUT_DIR
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "icon_containers.h"
#include "orb_icon.h"
#include "png_encode.h"

namespace fs = std::filesystem;
using namespace quenbry::resources;

namespace {

// Written beside the target and renamed, so an interrupted build never leaves half a file
// that looks up to date.
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + partial.string());
  }
  fs::rename(partial, path);
}

const IconImage& of_size(const std::vector<IconImage>& images, int size) {
  for (const IconImage& image : images)
    if (image.size == size) return image;
  throw std::logic_error("no icon rendered at " + std::to_string(size) + " px");
}

// The status icon's variants, named for what the lowest remaining share is.
struct StatusVariant {
  const char* name;
  OrbPalette palette;
};
constexpr StatusVariant kStatusVariants[] = {
    {"neutral", {{0.30, 0.33, 0.38}, {0.72, 0.75, 0.80}, {0.80, 0.82, 0.86}, {0.45, 0.48, 0.54}}},
    {"good", {{0.02, 0.50, 0.22}, {0.55, 1.0, 0.70}, {0.55, 0.95, 0.65}, {0.06, 0.72, 0.36}}},
    {"low", {{0.82, 0.45, 0.0}, {1.0, 0.90, 0.50}, {1.0, 0.86, 0.40}, {0.96, 0.62, 0.04}}},
    {"exhausted", {{0.70, 0.05, 0.05}, {1.0, 0.55, 0.50}, {1.0, 0.50, 0.45}, {0.94, 0.27, 0.27}}},
};
constexpr int kStatusIconSize = 64;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icons OUT_DIR\n";
    return 2;
  }
  try {
    fs::path out = argv[1];
    fs::create_directories(out);
    std::vector<IconImage> images;
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
      IconImage image{size, render_orb_icon(size), {}};
      image.png = encode_png(image.rgba, size, size);
      images.push_back(std::move(image));
    }
    write_file(out / "32x32.png", of_size(images, 32).png);
    write_file(out / "128x128.png", of_size(images, 128).png);
    write_file(out / "128x128@2x.png", of_size(images, 256).png);
    write_file(out / "icon.icns", build_icns(images));
    write_file(out / "icon.ico", build_ico(images));
    // The default window icon, compiled into the shell as raw pixels.
    write_file(out / "32x32.rgba", of_size(images, 32).rgba);
    // The desktop's icon theme, as installed.
    for (const IconImage& image : images) {
      std::string size = std::to_string(image.size);
      fs::path dir = out / "hicolor" / (size + "x" + size) / "apps";
      fs::create_directories(dir);
      write_file(dir / "quenbry.png", image.png);
    }
    // The status icon's colours, looked up by name in their own folder.
    fs::create_directories(out / "status");
    for (const StatusVariant& variant : kStatusVariants) {
      auto rgba = render_orb_icon(kStatusIconSize, variant.palette);
      write_file(out / "status" / (std::string("quenbry-status-") + variant.name + ".png"),
                 encode_png(rgba, kStatusIconSize, kStatusIconSize));
    }
  } catch (const std::exception& e) {
    std::cerr << "make_icons: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
