/*
 * Runs the resource lookup against invented sets of files: a predicate answers whether a path
 * exists, so nothing has to be on disk. Each case gives the executable's path and the files
 * present, and expects one status icon folder or no result.
 */
#include "desktop/desktop_resources.h"

#include <gtest/gtest.h>

#include <set>

namespace quenbry {
namespace {

namespace fs = std::filesystem;

// Index 0 is the status icon and index 1 the application icon, here and in kBuilt. The cases pick
// files by index, for example kInstalled[0] alone for half an install.
const char* const kInstalled[] = {"/opt/q/share/quenbry/status/quenbry-status-neutral.png",
                                  "/opt/q/share/icons/hicolor/128x128/apps/quenbry.png"};
const char* const kBuilt[] = {"/src/build/resources/icons/status/quenbry-status-neutral.png",
                              "/src/build/resources/icons/hicolor/128x128/apps/quenbry.png"};

TEST(DesktopResources, InstalledPrefixFirstThenBuildThenNothing) {
  struct Case {
    const char* what;
    fs::path executable;
    std::set<fs::path> files;
    std::optional<fs::path> status_dir;
  };
  const Case cases[] = {
      {"installed", "/opt/q/bin/quenbry", {kInstalled[0], kInstalled[1], kBuilt[0], kBuilt[1]}, "/opt/q/share/quenbry/status"},
      {"run from the build", "/src/build/quenbry", {kBuilt[0], kBuilt[1]}, "/src/build/resources/icons/status"},
      {"installed but the build moved away", "/opt/q/bin/quenbry", {kInstalled[0], kInstalled[1]}, "/opt/q/share/quenbry/status"},
      {"half an install falls back to the build", "/opt/q/bin/quenbry", {kInstalled[0], kBuilt[0], kBuilt[1]},
       "/src/build/resources/icons/status"},
      {"neither", "/usr/bin/quenbry", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = find_desktop_resources(c.executable, "/src/build/resources",
                                        [&](const fs::path& p) { return c.files.count(p) > 0; });
    // Stops the test on a mismatch, because the comparison below dereferences the expected folder
    // whenever something was found.
    ASSERT_EQ(found.has_value(), c.status_dir.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(found->status_icon_dir, *c.status_dir) << c.what;
    }
  }
}

}  // namespace
}  // namespace quenbry
