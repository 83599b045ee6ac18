#pragma once
// Where the web engine paints page content: through OpenGL, or with its rasteriser on the CPU.
#include <filesystem>

#include "common/environment.h"

namespace quenbry {

// The engine's own switch; read by its web process when that process starts.
inline constexpr char kCpuPaintingVariable[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Without a GPU (no render node under `dri_folder`) the engine's OpenGL is a software one, and
// painting through it costs more than painting on the CPU directly. Whether to turn CPU painting
// on: never over a value the user set.
bool turn_on_cpu_painting(const EnvironmentLookup& environment, const std::filesystem::path& dri_folder);

// Sets the switch for the engine's processes to come; call before any thread or web process.
void prefer_cpu_painting_without_gpu();

}  // namespace quenbry
