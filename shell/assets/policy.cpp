/*
 * Joins the fixed directives and a script-src made from the given hashes into one header value.
 */
#include "assets/policy.h"

#include <vector>

namespace quenbry {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

std::vector<Directive> configured_directives() {
  return {
      {"default-src", {"'self'"}},
      {"connect-src", {"'self'", kBackendOrigin}},
      {"media-src", {"'self'", kBackendOrigin}},
      // Every font is embedded: nothing on the pages may reach beyond this machine.
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"font-src", {"'self'"}},
  };
}

}  // namespace

std::string build_content_security_policy(std::span<const std::string_view> script_hashes) {
  auto directives = configured_directives();
  Directive scripts{"script-src", {"'self'"}};
  // Hashes are copied as given, so each must already carry the single quotes that CSP hash sources
  // need.
  scripts.sources.insert(scripts.sources.end(), script_hashes.begin(), script_hashes.end());
  directives.push_back(std::move(scripts));

  std::string header;
  for (const auto& directive : directives) {
    // The separator goes before every directive but the first, giving "default-src 'self';
    // connect-src 'self' ..." with no trailing semicolon.
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (auto source : directive.sources) {
      header += ' ';
      header += source;
    }
  }
  return header;
}

}  // namespace quenbry
