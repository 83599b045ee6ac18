#pragma once
// Decompressed bytes of one asset: a view of static data, or a fresh buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quenbry {

// One entry as the build stored it.
struct EmbeddedAsset {
  std::string_view path;  // absolute key, begins with "/"
  const std::uint8_t* data;
  std::size_t stored_size;
  std::size_t size;  // decompressed size
  bool raw;          // stored as is (already-compressed media)
};

class AssetBytes {
 public:
  static AssetBytes borrowed(std::span<const std::uint8_t> view) { return AssetBytes(view, {}); }
  static AssetBytes owned(std::vector<std::uint8_t> bytes) { return AssetBytes({}, std::move(bytes)); }

  std::span<const std::uint8_t> bytes() const {
    return view_.empty() ? std::span<const std::uint8_t>(owned_) : view_;
  }
  bool is_borrowed() const { return !view_.empty(); }
  std::vector<std::uint8_t> take_owned() && { return std::move(owned_); }

 private:
  AssetBytes(std::span<const std::uint8_t> view, std::vector<std::uint8_t> owned)
      : view_(view), owned_(std::move(owned)) {}
  std::span<const std::uint8_t> view_;
  std::vector<std::uint8_t> owned_;
};

// Decompresses an entry afresh; nullopt when its bytes fail to decompress.
std::optional<AssetBytes> decode_asset(const EmbeddedAsset& asset);

}  // namespace quenbry
