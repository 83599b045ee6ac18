#pragma once
// Where the desktop files the shell shows live: installed beside the binary, or in the build.
#include <filesystem>
#include <functional>
#include <optional>

namespace quenbry {

struct DesktopResources {
  std::filesystem::path status_icon_dir;  // holds quenbry-status-<level>.png
  std::filesystem::path app_icon;         // the 128 px application icon
};

// `executable` is the running shell; `build_resources` the build's resources folder. The first
// layout whose files exist wins: an installed prefix (bin/../share), then the build folder.
std::optional<DesktopResources> find_desktop_resources(
    const std::filesystem::path& executable, const std::filesystem::path& build_resources,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace quenbry
