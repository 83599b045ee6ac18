#pragma once
// Everything the application is built from, assembled once at start and owned by it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assets/serve.h"
#include "platform/window_service.h"

namespace quenbry {

struct AppIdentity {
  std::string_view product_name;
  std::string_view identifier;  // the application id on the session bus
};

struct MainWindowConfig {
  WindowSettings window;  // label, page, size, decorations, transparency…
  std::string title;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool overlay_title_bar = true;  // transparent title bar, page under it, buttons at the left
};

// Switches for development and tests, read from the environment once at start.
struct DevelopmentFlags {
  bool automation = false;  // WebDriver sessions (QUENBRY_AUTOMATION=1, tests only)
  bool devtools = false;    // the web inspector (QUENBRY_DEVTOOLS=1)
  bool console = false;     // the pages' console on standard output (QUENBRY_CONSOLE=1)
};

struct AppContext {
  AppIdentity identity;
  MainWindowConfig main_window;
  std::string content_security_policy;
  AssetLookup assets;
  std::span<const std::uint8_t> window_icon_rgba;  // 32x32
  DevelopmentFlags development;
};

}  // namespace quenbry
