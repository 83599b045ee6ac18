#pragma once
// The embedded asset table, generated at build time (tools/asset_table_gen.cpp).
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/asset_bytes.h"

namespace quenbry {

std::span<const EmbeddedAsset> embedded_assets();
const EmbeddedAsset* find_embedded_asset(std::string_view path);

// "'sha256-…'" of the five scripts: widget, dashboard, shared, window API, history panel.
std::span<const std::string_view> embedded_script_hashes();

// The 32x32 RGBA default window icon.
std::span<const std::uint8_t> default_window_icon_rgba();

}  // namespace quenbry
