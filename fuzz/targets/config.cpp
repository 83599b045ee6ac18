// The service's configuration parser. Beyond "never crashes": errors are one
// line, and an accepted plain-HTTP usage address is on loopback as the HTTP
// client will read it.
#include <glib.h>

#include <string>

#include "core/config.h"
#include "fuzz_check.h"
#include "http/http_rules.h"
#include "native/gobject_ptr.h"

using namespace sorvane;

namespace {

// The flags libsoup parses request addresses with.
constexpr GUriFlags kHttpUriFlags =
    static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
                           G_URI_FLAGS_ENCODED_FRAGMENT | G_URI_FLAGS_SCHEME_NORMALIZE);

void check_usage_address(const std::string& base) {
  const std::string url = base + "/api/oauth/usage";
  const support::GHandle<GUri, g_uri_unref> uri(g_uri_parse(url.c_str(), kHttpUriFlags, nullptr));
  FUZZ_CHECK(uri != nullptr);
  FUZZ_CHECK(g_uri_get_userinfo(uri.get()) == nullptr);
  const std::string scheme = g_uri_get_scheme(uri.get());
  const std::string host = g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
  if (scheme != "https") {
    FUZZ_CHECK(scheme == "http");
    FUZZ_CHECK(is_loopback_host(host.find(':') != std::string::npos ? "[" + host + "]" : host));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = parse_config(text, "/etc/sorvane");
  if (!parsed) {
    for (const char c : parsed.error()) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    return 0;
  }
  const auto& config = parsed.value();
  FUZZ_CHECK(!config.sources.empty());
  for (const auto& source : config.sources)
    if (source.kind == SourceKind::claude) check_usage_address(source.api_base);
  return 0;
}
