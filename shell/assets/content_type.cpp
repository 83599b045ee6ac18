/*
 * Picks a content type in order of trust: an svg extension wins outright, then the content's
 * signature, then the extension table, and last a generic binary type. Extensions are compared in
 * lower case.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace quenbry {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

constexpr ExtensionType kExtensionTypes[] = {
    {"html", "text/html"},   {"htm", "text/html"},          {"js", "text/javascript"},
    {"mjs", "text/javascript"}, {"css", "text/css"},        {"svg", "image/svg+xml"},
    {"json", "application/json"}, {"png", "image/png"},     {"mp4", "video/mp4"},
    {"woff2", "application/font-woff"}, {"woff", "application/font-woff"},
    {"ico", "image/x-icon"}, {"txt", "text/plain"},
};

// Looks for the dot in the last path segment only: "/a.b/file" has no extension, and "x.tar.gz"
// gives "gz".
std::string_view extension_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Only the bytes are lowered, so `text` must be given in lower case.
bool starts_with_ci(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  if (bytes.size() < at + text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(bytes[at + i]) != text[i]) return false;
  return true;
}

bool looks_like_html(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  // Skips a UTF-8 byte order mark, then white space, since either may precede the first tag.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  while (i < bytes.size() && std::isspace(bytes[i])) ++i;
  for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body"})
    if (starts_with_ci(bytes, i, tag)) return true;
  return false;
}

std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
    return "image/png";
  // Three letters cover both font signatures, "wOFF" and "wOF2".
  if (starts_with_ci(bytes, 0, "wof")) return "application/font-woff";
  // An MP4 file begins with a four-byte box size, so its "ftyp" mark sits at offset 4.
  if (bytes.size() >= 12 && std::string_view(reinterpret_cast<const char*>(&bytes[4]), 4) == "ftyp")
    return "video/mp4";
  if (looks_like_html(bytes)) return "text/html";
  return std::nullopt;
}

std::optional<std::string_view> type_by_extension(std::string_view path) {
  std::string ext(extension_of(path));
  // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& entry : kExtensionTypes)
    if (entry.extension == ext) return entry.type;
  return std::nullopt;
}

}  // namespace

std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> bytes) {
  auto by_extension = type_by_extension(requested_path);
  // An empty optional never equals the literal, so the dereference is reached only with a value.
  if (by_extension == "image/svg+xml") return std::string(*by_extension);
  // Content beats the name: PNG bytes requested as "/a.txt" are typed image/png.
  if (auto by_signature = type_by_signature(bytes)) return std::string(*by_signature);
  return std::string(by_extension.value_or("application/octet-stream"));
}

}  // namespace quenbry
