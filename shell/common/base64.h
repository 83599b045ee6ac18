#pragma once
// Standard Base64 (RFC 4648, with padding), for binary answers on the JSON command channel.
#include <cstdint>
#include <span>
#include <string>

namespace quenbry {

std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace quenbry
