/*
 * Gathers the application's name, version, identifier and icon paths in one compile-time constant,
 * whose views refer to string literals and so stay valid throughout.
 */
#pragma once
// Application identity, fixed at build time.
#include <string_view>

namespace quenbry {

struct AppIdentity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view icon_files[5];
};

inline constexpr AppIdentity kIdentity{
    "Quenbry",
    "0.1.0",
    "com.quenbry.desktop",
    {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
};

}  // namespace quenbry
