// Size budgets of what the build ships: the scripts and style sheets as stored in the binary.
#include <gtest/gtest.h>

#include <iostream>

#include "embedded/asset_table.h"

namespace quenbry {
namespace {

// The panels' veil on the shell's still and the settings panel's warm-up took it past 30,000.
constexpr std::size_t kScriptBudget = 30500;
constexpr std::size_t kStyleBudget = 25000;
// The text face's rules now ship here instead of coming from a font service, and the pages carry
// a second palette (the light theme), and the veil's still its rules.
constexpr std::size_t kStyleMinifiedBudget = 32000;

struct Shipped {
  std::size_t stored = 0;
  std::size_t plain = 0;
};

Shipped shipped(std::string_view extension) {
  Shipped total;
  for (const auto& asset : embedded_assets()) {
    if (!asset.path.ends_with(extension)) continue;
    total.stored += asset.stored_size;
    total.plain += asset.size;
  }
  return total;
}

TEST(Budget, ScriptsAndStyleSheetsStayWithinTheirBudgets) {
  Shipped scripts = shipped(".js"), styles = shipped(".css");
  std::cout << "scripts: " << scripts.stored << " bytes shipped (" << scripts.plain << " minified)\n"
            << "styles:  " << styles.stored << " bytes shipped (" << styles.plain << " minified)\n";
  EXPECT_LE(scripts.stored, kScriptBudget);
  EXPECT_LE(styles.stored, kStyleBudget);
  EXPECT_LE(styles.plain, kStyleMinifiedBudget);
}

}  // namespace
}  // namespace quenbry
