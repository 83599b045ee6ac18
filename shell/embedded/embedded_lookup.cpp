#include "assets/asset_table.h"
#include "assets/serve.h"

namespace quenbry {

AssetLookup embedded_asset_lookup() {
  return [](std::string_view key) -> std::optional<AssetBytes> {
    const EmbeddedAsset* asset = find_embedded_asset(key);
    if (!asset) return std::nullopt;
    return decode_asset(*asset);
  };
}

}  // namespace quenbry
