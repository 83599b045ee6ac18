#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quenbry {

// Type by the content's signature where it has one, else by the requested path's extension;
// ".svg" paths are typed by extension alone.
std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> bytes);

}  // namespace quenbry
