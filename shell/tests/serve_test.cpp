/*
 * Tests how a request address is turned into a served file, with an in-memory table in place of
 * the bundled assets. fake_lookup searches that table, serve_asset picks the file, type and
 * policy, and body_of turns the answer back into text for comparison. The bodies differ from file
 * to file, so a matching body tells which file answered.
 */
#include "assets/serve.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <map>

namespace quenbry {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

const std::map<std::string, std::string, std::less<>>& files() {
  // Contents with zero bytes are given with their length, as they would otherwise end at the first
  // zero. The video's literal is split after \x20 because the f that follows is a hex digit and
  // would be read as part of the escape.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"/index.html", "<!doctype html><title>dashboard</title>"},
      {"/widget.html", "<!DOCTYPE html><title>widget</title>"},
      {"/assets/index-abcdefgh.js", "console.log(1)"},
      {"/assets/index-abcdefgh.css", "body{}"},
      {"/fonts/jetbrains-mono-400.woff2", std::string("wOF2\0\1\0\0", 8)},
      {"/liquid-poster.png", std::string("\x89PNG\r\n\x1a\n....", 12)},
      {"/liquid-loop.mp4", std::string("\0\0\0\x20" "ftypisom....", 16)},
      {"/favicon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {"/docs/index.html", "<html><body>docs</body></html>"},
      {"/é.txt", "accent"},
  };
  return table;
}

AssetLookup fake_lookup() {
  return [](std::string_view key) -> std::optional<AssetBytes> {
    // The transparent comparator std::less<> lets find() take the string_view without building a
    // string.
    auto it = files().find(key);
    if (it == files().end()) return std::nullopt;
    return AssetBytes::owned(bytes(it->second));
  };
}

std::string body_of(const ServedAsset& answer) {
  auto b = answer.body.bytes();
  return {b.begin(), b.end()};
}

struct Case {
  std::string url;
  std::string served_file;
  std::string content_type;
  bool with_policy;
};

TEST(ServeAsset, PathRulesFallbacksTypesAndPolicy) {
  // A path without a file of its own is answered in steps: /widget gets /widget.html and /docs/
  // gets /docs/index.html, while /settings, /assets/ and even the missing /assets/nothing.js end
  // at /index.html with status 200. The policy goes with the HTML answers and with no other type
  // here.
  const Case cases[] = {
      {"quenbry://localhost", "/index.html", "text/html", true},
      {"quenbry://localhost/", "/index.html", "text/html", true},
      {"quenbry://localhost/index.html", "/index.html", "text/html", true},
      {"quenbry://localhost/index%2Ehtml", "/index.html", "text/html", true},
      {"quenbry://localhost/widget.html?orb=codex", "/widget.html", "text/html", true},
      {"quenbry://localhost/widget#frag", "/widget.html", "text/html", true},
      {"quenbry://localhost/settings", "/index.html", "text/html", true},
      {"quenbry://localhost/assets/", "/index.html", "text/html", true},
      {"quenbry://localhost/assets/nothing.js", "/index.html", "text/html", true},
      {"quenbry://localhost/docs/", "/docs/index.html", "text/html", true},
      {"quenbry://localhost/assets/index-abcdefgh.js", "/assets/index-abcdefgh.js", "text/javascript", false},
      {"quenbry://localhost/assets/index-abcdefgh.css?v=1", "/assets/index-abcdefgh.css", "text/css", false},
      {"quenbry://localhost/fonts/jetbrains-mono-400.woff2", "/fonts/jetbrains-mono-400.woff2",
       "application/font-woff", false},
      {"quenbry://localhost/liquid-poster.png", "/liquid-poster.png", "image/png", false},
      {"quenbry://localhost/liquid-loop.mp4", "/liquid-loop.mp4", "video/mp4", false},
      {"quenbry://localhost/favicon.svg", "/favicon.svg", "image/svg+xml", false},
      {"quenbry://localhost/%C3%A9.txt", "/é.txt", "text/plain", false},
      // Invalid UTF-8 is replaced, not passed through: no file matches, so the dashboard answers.
      {"quenbry://localhost/%FF.txt", "/index.html", "text/html", true},
      // A lone '%' stays literal.
      {"quenbry://localhost/100%", "/index.html", "text/html", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ServedAsset answer = serve_asset(c.url, fake_lookup(), "POLICY");
    EXPECT_EQ(answer.status, 200);
    // at() throws if a case names a file that the table lacks, so a typing error in the cases
    // cannot pass unnoticed.
    EXPECT_EQ(body_of(answer), files().at(c.served_file));
    EXPECT_EQ(answer.content_type, c.content_type);
    EXPECT_EQ(answer.content_security_policy.has_value(), c.with_policy);
    if (c.with_policy) {
      EXPECT_EQ(*answer.content_security_policy, "POLICY");
    }
  }
}

TEST(ServeAsset, RequestPathCutsDecodesAndTrims) {
  EXPECT_EQ(request_path("quenbry://localhost"), "");
  EXPECT_EQ(request_path("quenbry://localhost/"), "");
  // The query and fragment are cut first, leaving /a/b/, and then the trailing slash goes. The
  // same trimming turns a lone slash into an empty path.
  EXPECT_EQ(request_path("quenbry://localhost/a/b/?x=1#y"), "/a/b");
  EXPECT_EQ(request_path("quenbry://localhost/a%20b"), "/a b");
  // %E2%82 is the start of a three-byte character whose last byte is missing. The result must be
  // valid UTF-8 and begin with U+FFFD, whose bytes are EF BF BD; how many replacement characters
  // follow is left open.
  std::string truncated = request_path("quenbry://localhost/%E2%82");
  EXPECT_TRUE(g_utf8_validate(truncated.data(), static_cast<gssize>(truncated.size()), nullptr));
  EXPECT_TRUE(truncated.starts_with("/\xEF\xBF\xBD"));
}

TEST(ServeAsset, UndecodableFilesFallBackAndMissingDashboardIsA500) {
  AssetLookup broken_index = [](std::string_view key) -> std::optional<AssetBytes> {
    if (key == "/widget.html") return AssetBytes::owned(bytes("<html>w</html>"));
    return std::nullopt;  // absent or failing to decompress look the same
  };
  EXPECT_EQ(body_of(serve_asset("quenbry://localhost/widget", broken_index, "P")), "<html>w</html>");

  // Neither /settings nor the dashboard that would answer for it can be found, so nothing is left
  // to serve but a plain-text error, which carries no policy.
  ServedAsset failure = serve_asset("quenbry://localhost/settings", broken_index, "P");
  EXPECT_EQ(failure.status, 500);
  EXPECT_EQ(failure.content_type, "text/plain");
  EXPECT_FALSE(failure.content_security_policy);
  EXPECT_FALSE(body_of(failure).empty());
}

}  // namespace
}  // namespace quenbry
