/*
 * Adapts the embedded table to an AssetLookup: an unknown key gives nullopt, a found asset is
 * decoded on each call.
 */
#include "assets/serve.h"
#include "embedded/asset_table.h"

namespace quenbry {

AssetLookup embedded_asset_lookup() {
  return [](std::string_view key) -> std::optional<AssetBytes> {
    const EmbeddedAsset* asset = find_embedded_asset(key);
    if (!asset) return std::nullopt;
    return decode_asset(*asset);
  };
}

}  // namespace quenbry
