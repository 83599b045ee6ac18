/*
 * Builds small device folders in a temporary directory and checks when CPU painting gets turned
 * on: only if no render node exists and the user has set no value. Empty files stand in for the
 * devices, so the outcome doesn't depend on the machine's hardware.
 */
#include "desktop/engine_painting.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quenbry {
namespace {

namespace fs = std::filesystem;

TEST(EnginePainting, CpuPaintingOnlyWithoutARenderNodeAndWithoutTheUsersChoice) {
  std::string pattern = (fs::path(testing::TempDir()) / "quenbry-dri-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so root may only be built from pattern
  // afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  struct Case {
    const char* what;
    std::vector<const char*> devices;  // files under the dri folder; none: no folder at all
    std::optional<std::string> users_value;
    bool expected;
  };
  const Case cases[] = {
      {"no dri folder (a virtual display, a container)", {}, std::nullopt, true},
      {"a display device only, no render node", {"card0"}, std::nullopt, true},
      {"a render node", {"card0", "renderD128"}, std::nullopt, false},
      {"the user chose GPU painting", {}, "0", false},
      {"the user chose CPU painting", {"renderD128"}, "1", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A numbered folder per case keeps one case's devices out of the next.
    const fs::path dri = root / std::to_string(index++);
    if (!c.devices.empty()) fs::create_directories(dri);
    for (const char* device : c.devices) std::ofstream(dri / device).put('\n');
    const EnvironmentLookup environment = [&c](const char* name) {
      return std::string_view(name) == kCpuPaintingVariable ? c.users_value : std::nullopt;
    };
    // Any value set by the user gives false, "1" as well as "0".
    EXPECT_EQ(turn_on_cpu_painting(environment, dri), c.expected) << c.what;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace quenbry
