/*
 * Assembles the AppContext from constants and the embedded asset table, deriving the content
 * security policy from the script hashes.
 */
#include "embedded/builtin_context.h"

#include <stdexcept>

#include "assets/policy.h"
#include "embedded/asset_table.h"

namespace quenbry {
namespace {

constexpr AppIdentity kIdentity{"Quenbry", "com.quenbry.desktop"};

}  // namespace

AppContext build_app_context() {
  MainWindowConfig main_window;
  main_window.window.label = "main";
  main_window.window.page = "index.html";
  main_window.window.width = 860;
  main_window.window.height = 470;
  main_window.window.decorations = true;
  main_window.window.transparent = true;
  main_window.window.shadow = true;
  main_window.window.focus = true;
  main_window.window.center = true;
  main_window.title = std::string(kIdentity.product_name);
  main_window.min_width = 800;
  main_window.min_height = 400;

  auto hashes = embedded_script_hashes();
  auto icon = default_window_icon_rgba();
  // Stops the start here rather than run with a policy lacking a script's hash; the icon must be
  // exactly 32 * 32 * 4 = 4096 bytes.
  if (hashes.size() != 5 || icon.size() != 32 * 32 * 4)
    throw std::runtime_error("embedded asset table is incomplete");

  // `icon` is a span, so the context refers to the table's bytes without owning them. The
  // development flags start out all false.
  return AppContext{kIdentity, std::move(main_window), build_content_security_policy(hashes),
                    embedded_asset_lookup(), icon, DevelopmentFlags{}};
}

}  // namespace quenbry
