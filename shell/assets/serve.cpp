/*
 * Reduces a URL to a path, tries a chain of asset keys through the lookup, and answers with the
 * first hit, its type and, for HTML keys, the policy. The final candidate is the index page, so
 * unknown paths get that page rather than a 404.
 */
#include "assets/serve.h"

#include <glib.h>

#include "assets/content_type.h"
#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes, then replaces invalid UTF-8 with U+FFFD. A '%' not followed by two hex
// digits stays as it is.
std::string percent_decode_lossy(std::string_view in) {
  std::string bytes;
  bytes.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The bound needs both digits inside the input: "%41" becomes "A", while a trailing "%4" is
    // copied unchanged.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += in[i];
  }
  support::GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return std::string(valid.get());
}

bool has_html_extension(std::string_view key) {
  auto slash = key.find_last_of('/');
  auto name = key.substr(slash == std::string_view::npos ? 0 : slash + 1);
  auto dot = name.find_last_of('.');
  return dot != std::string_view::npos && name.substr(dot + 1) == "html";
}

}  // namespace

std::string request_path(std::string_view url) {
  // The query and fragment are cut before decoding, so an encoded "%3F" remains part of the path.
  url = url.substr(0, url.find_first_of("?#"));
  if (url.starts_with(kShellOrigin)) url.remove_prefix(kShellOrigin.size());
  if (url.ends_with('/')) url.remove_suffix(1);
  return percent_decode_lossy(url);
}

ServedAsset serve_asset(std::string_view url, const AssetLookup& lookup, const std::string& policy) {
  std::string path = request_path(url);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // "/about/" arrives here as "about" and tries /about, /about.html, /about/index.html, then
  // /index.html.
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    std::string key = "/" + candidate;
    auto bytes = lookup(key);
    if (!bytes) continue;
    ServedAsset answer;
    answer.content_type = content_type_for(path, bytes->bytes());
    // Tests the key that was found, not the requested path, so "/about" served from /about.html
    // still carries the policy.
    if (has_html_extension(key)) answer.content_security_policy = policy;
    // Moved last, because the type above is worked out from these bytes.
    answer.body = std::move(*bytes);
    return answer;
  }

  // Reached only when even /index.html yields no bytes.
  ServedAsset failure;
  failure.status = 500;
  failure.content_type = "text/plain";
  std::string message = "asset not found: index.html";
  failure.body = AssetBytes::owned({message.begin(), message.end()});
  return failure;
}

}  // namespace quenbry
