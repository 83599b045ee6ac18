/*
 * Decides from the environment and the DRI folder whether the engine should paint on the CPU, and
 * sets its switch if so.
 */
#include "desktop/engine_painting.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace quenbry {
namespace {

bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code error;
  // With the error_code overloads a missing or unreadable folder ends the loop instead of
  // throwing, and counts as having no render node.
  for (std::filesystem::directory_iterator entry(dri_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

bool turn_on_cpu_painting(const EnvironmentLookup& environment, const std::filesystem::path& dri_folder) {
  if (environment(kCpuPaintingVariable).has_value()) return false;
  return !has_render_node(dri_folder);
}

void prefer_cpu_painting_without_gpu() {
  if (turn_on_cpu_painting(process_environment, "/dev/dri")) ::setenv(kCpuPaintingVariable, "1", 0);
}

}  // namespace quenbry
