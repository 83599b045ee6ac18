#pragma once
// How the shell's own origin answers a request: path rule, fallback chain, type and policy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_bytes.h"

namespace quenbry {

inline constexpr std::string_view kShellOrigin = "quenbry://localhost";

// Asset key ("/index.html") to its bytes; nullopt when absent or undecodable.
using AssetLookup = std::function<std::optional<AssetBytes>(std::string_view key)>;

struct ServedAsset {
  int status = 200;
  std::string content_type;
  std::optional<std::string> content_security_policy;  // only on HTML answers
  AssetBytes body = AssetBytes::owned({});
};

// The request path after cutting, trimming and percent-decoding: "" stays "" here.
std::string request_path(std::string_view url);

ServedAsset serve_asset(std::string_view url, const AssetLookup& lookup, const std::string& policy);

// Lookup over the compiled-in table.
AssetLookup embedded_asset_lookup();

}  // namespace quenbry
