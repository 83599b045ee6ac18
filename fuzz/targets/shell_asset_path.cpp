// The shell's serving rule for its own origin: any address maps to a known
// asset or the dashboard, never to a key outside the table.
#include <map>
#include <string>

#include "assets/serve.h"
#include "fuzz_check.h"

using namespace quenbry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::map<std::string, std::string, std::less<>> files = {
      {"/index.html", "<!doctype html>"},
      {"/widget.html", "<!doctype html>"},
      {"/assets/index.js", "console.log(1)"},
      {"/docs/index.html", "<html></html>"},
  };
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  (void)request_path(url);
  const AssetLookup lookup = [](std::string_view key) -> std::optional<AssetBytes> {
    FUZZ_CHECK(!key.empty() && key.front() == '/');
    const auto found = files.find(key);
    if (found == files.end()) return std::nullopt;
    return AssetBytes::owned({found->second.begin(), found->second.end()});
  };
  const ServedAsset served = serve_asset(url, lookup, "default-src 'self'");
  FUZZ_CHECK(served.status == 200);
  FUZZ_CHECK(!served.content_type.empty());
  return 0;
}
