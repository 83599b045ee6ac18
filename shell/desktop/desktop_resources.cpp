/*
 * Picks the first layout that has both the status icons and the application icon, leaving the file
 * test to the caller's `exists`.
 */
#include "desktop/desktop_resources.h"

namespace quenbry {

std::optional<DesktopResources> find_desktop_resources(
    const std::filesystem::path& executable, const std::filesystem::path& build_resources,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  // Two steps up from the binary: /usr/bin/quenbry gives /usr, hence /usr/share.
  const auto share = executable.parent_path().parent_path() / "share";
  const DesktopResources layouts[] = {
      {share / "quenbry" / "status", share / "icons/hicolor/128x128/apps/quenbry.png"},
      {build_resources / "icons" / "status", build_resources / "icons/hicolor/128x128/apps/quenbry.png"},
  };
  // The neutral icon vouches for the whole status set.
  for (const auto& layout : layouts)
    if (exists(layout.status_icon_dir / "quenbry-status-neutral.png") && exists(layout.app_icon)) return layout;
  return std::nullopt;
}

}  // namespace quenbry
