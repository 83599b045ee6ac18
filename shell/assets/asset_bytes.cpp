/*
 * Turns a stored entry into readable bytes, viewing raw ones in place and decompressing the rest.
 */
#include "assets/asset_bytes.h"

#include <brotli/decode.h>

namespace quenbry {

std::optional<AssetBytes> decode_asset(const EmbeddedAsset& asset) {
  if (asset.raw) return AssetBytes::borrowed({asset.data, asset.stored_size});
  std::vector<std::uint8_t> out(asset.size);
  std::size_t out_size = out.size();
  // `out_size` goes in as the capacity and comes back as the count written.
  auto result = BrotliDecoderDecompress(asset.stored_size, asset.data, &out_size, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
  return AssetBytes::owned(std::move(out));
}

}  // namespace quenbry
