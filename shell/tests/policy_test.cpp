/*
 * Splits a built policy header back into directives and compares their sources, in order, with the
 * expected lists.
 */
#include "assets/policy.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace quenbry {
namespace {

// Cuts the header at semicolons; the first word of a piece is the directive's name and the rest
// are its sources. A repeated name would add to the same list.
std::map<std::string, std::vector<std::string>> parse(const std::string& header) {
  std::map<std::string, std::vector<std::string>> directives;
  std::stringstream all(header);
  std::string directive;
  while (std::getline(all, directive, ';')) {
    std::stringstream words(directive);
    std::string name, source;
    words >> name;
    auto& sources = directives[name];
    while (words >> source) sources.push_back(source);
  }
  return directives;
}

TEST(ContentSecurityPolicy, ConfiguredDirectivesPlusScriptHashes) {
  const std::string_view hashes[] = {"'sha256-w'", "'sha256-d'", "'sha256-s'", "'sha256-a'"};
  std::string header = build_content_security_policy(hashes);
  auto d = parse(header);

  using V = std::vector<std::string>;
  EXPECT_EQ(d["default-src"], V({"'self'"}));
  EXPECT_EQ(d["connect-src"], V({"'self'", "http://127.0.0.1:8000"}));
  EXPECT_EQ(d["media-src"], V({"'self'", "http://127.0.0.1:8000"}));
  EXPECT_EQ(d["style-src"], V({"'self'", "'unsafe-inline'"}));
  EXPECT_EQ(d["font-src"], V({"'self'"}));
  EXPECT_EQ(d["script-src"], V({"'self'", "'sha256-w'", "'sha256-d'", "'sha256-s'", "'sha256-a'"}));
  // Six entries mean nothing beyond the directives looked up above, not even the empty name that a
  // trailing "; " would leave.
  EXPECT_EQ(d.size(), 6u);
  EXPECT_EQ(header.find("nonce"), std::string::npos);
  EXPECT_EQ(header.find("https:"), std::string::npos);
  EXPECT_EQ(header.find(";;"), std::string::npos);
  EXPECT_NE(header.find("; "), std::string::npos);
}

}  // namespace
}  // namespace quenbry
