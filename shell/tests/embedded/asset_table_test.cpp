// Checks the table that the build generated from the real page build and resources.
#include "embedded/asset_table.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <set>

#include "assets/asset_bytes.h"
#include "assets/serve.h"
#include "embedded/builtin_context.h"
#include "native/gobject_ptr.h"

namespace quenbry {
namespace {

// Returns the decoded text of an asset. A missing key is recorded as a failure and gives an empty
// string, since the fatal ASSERT macros can't be used in a function that returns a value.
std::string text_of(std::string_view key) {
  auto bytes = embedded_asset_lookup()(key);
  EXPECT_TRUE(bytes) << key;
  if (!bytes) return {};
  auto b = bytes->bytes();
  return {b.begin(), b.end()};
}

TEST(AssetTable, HoldsThePagesFontsAndMediaUnderTheirPaths) {
  std::set<std::string> fixed, generated;
  for (const auto& asset : embedded_assets()) {
    // Names under /assets/ carry a hash that changes with the content, so they are matched by
    // pattern further down; the other paths are fixed and compared as an exact set.
    std::string path(asset.path);
    (path.starts_with("/assets/") ? generated : fixed).insert(path);
    // Compares addresses, so the lookup must return the table's own entry. Two entries sharing a
    // path would fail here, as one lookup can't return both.
    EXPECT_EQ(find_embedded_asset(asset.path), &asset);
    auto decoded = decode_asset(asset);
    ASSERT_TRUE(decoded) << path;
    EXPECT_EQ(decoded->bytes().size(), asset.size) << path;
  }
  EXPECT_EQ(fixed, (std::set<std::string>{"/index.html", "/widget.html", "/fonts/jetbrains-mono-400.woff2",
                                          "/fonts/jetbrains-mono-500.woff2", "/fonts/jetbrains-mono-700.woff2",
                                          "/fonts/inter-400.woff2", "/fonts/inter-500.woff2",
                                          "/fonts/inter-600.woff2", "/fonts/inter-700.woff2",
                                          "/fonts/inter-800.woff2",
                                          "/liquid-loop.mp4", "/liquid-poster.png", "/icons.svg",
                                          "/favicon.svg", "/liquid-still-0.png", "/liquid-still-1.png",
                                          "/liquid-still-2.png", "/liquid-still-3.png", "/liquid-still-4.png",
                                          "/liquid-still-5.png", "/liquid-still-6.png", "/liquid-still-7.png"}));
  std::set<std::string> bases;
  // Group 1 is the base name and group 2 the extension, with eight hash characters between them
  // that may include "-" and "_". For example "/assets/index-Ab3_x-9Z.js" is reduced to
  // "index.js".
  const std::regex name(R"(/assets/(index|widget|shared|window|history)-[A-Za-z0-9_-]{8}\.(js|css))");
  for (const auto& path : generated) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(path, m, name)) << path;
    bases.insert(m[1].str() + "." + m[2].str());
  }
  EXPECT_EQ(bases, (std::set<std::string>{"index.js", "widget.js", "shared.js", "window.js", "history.js",
                                          "index.css", "widget.css"}));
  // Keys need their leading slash: "/index.html" is in the table, "index.html" is not.
  EXPECT_EQ(find_embedded_asset("/nothing"), nullptr);
  EXPECT_EQ(find_embedded_asset("index.html"), nullptr);
}

TEST(AssetTable, ScriptHashesAreThoseOfTheEmbeddedScriptsInOrder) {
  auto hashes = embedded_script_hashes();
  // The hashes carry no names, so position is the only link between a hash and its script. This
  // list has to follow the order in which the table gives them.
  const char* order[] = {"widget", "index", "shared", "window", "history"};
  ASSERT_EQ(hashes.size(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) {
    const EmbeddedAsset* script = nullptr;
    for (const auto& asset : embedded_assets())
      if (asset.path.starts_with(std::string("/assets/") + order[i] + "-") && asset.path.ends_with(".js"))
        script = &asset;
    ASSERT_NE(script, nullptr) << order[i];
    auto bytes = decode_asset(*script);
    // The hash is taken over the decoded bytes, because a browser compares a policy hash with the
    // script's content, not with its stored form.
    support::GHandle<GChecksum, g_checksum_free> sum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(sum.get(), bytes->bytes().data(), bytes->bytes().size());
    guint8 digest[32];
    // Passed in as the size of the buffer and set by GLib to the number of bytes written; a
    // SHA-256 digest fills all 32.
    gsize len = 32;
    g_checksum_get_digest(sum.get(), digest, &len);
    support::GCharPtr b64(g_base64_encode(digest, len));
    // A policy's hash source is written with its single quotes, as 'sha256-<base64>', so the
    // quotes are part of the expected string.
    EXPECT_EQ(hashes[i], std::string("'sha256-") + b64.get() + "'") << order[i];
  }
}

TEST(AssetTable, DocumentsReferenceTheEmbeddedNames) {
  std::string index = text_of("/index.html"), widget = text_of("/widget.html");
  for (const auto& asset : embedded_assets()) {
    std::string path(asset.path);
    if (!path.starts_with("/assets/")) continue;
    // Shared files must be named in both documents, window files only in the widget's. History
    // files belong to neither group and are handled separately below.
    bool dashboard_file = path.starts_with("/assets/index-") || path.starts_with("/assets/shared-");
    bool widget_file = path.starts_with("/assets/widget-") || path.starts_with("/assets/shared-") ||
                       path.starts_with("/assets/window-");
    if (dashboard_file) {
      EXPECT_NE(index.find(path), std::string::npos) << path;
    }
    if (widget_file) {
      EXPECT_NE(widget.find(path), std::string::npos) << path;
    }
    // Loaded by the dashboard's script only when the history panel opens.
    if (path.starts_with("/assets/history-")) {
      EXPECT_EQ(index.find(path), std::string::npos) << path;
      bool imported = false;
      // substr(8) drops "/assets/", leaving the bare file name, so the search is for a dynamic
      // import relative to the script's own folder, such as import("./history-….js").
      for (const auto& script : embedded_assets())
        if (script.path.starts_with("/assets/index-") && script.path.ends_with(".js"))
          imported = text_of(script.path).find("import(\"./" + path.substr(8) + "\")") != std::string::npos;
      EXPECT_TRUE(imported) << path;
    }
  }
  EXPECT_NE(index.find("<title>AI Compute &amp; Log Dashboard</title>"), std::string::npos);
  EXPECT_NE(widget.find("<title>Sorvane Widget</title>"), std::string::npos);
  EXPECT_EQ(index.find("<script>"), std::string::npos);  // no inline scripts
}

TEST(AssetTable, ContextCarriesPolicyWithTheScriptHashesAndTheIcon) {
  AppContext context = build_app_context();
  // Only the presence of each hash is checked, so other parts of the policy can change without
  // touching this test.
  for (auto hash : embedded_script_hashes())
    EXPECT_NE(context.content_security_policy.find(hash), std::string::npos);
  EXPECT_EQ(context.window_icon_rgba.size(), 4096u);
  EXPECT_EQ(context.main_window.window.label, "main");
  EXPECT_EQ(context.main_window.window.width, 860);
  EXPECT_EQ(context.main_window.window.height, 470);
  // The path after the host is the asset's key in the table. The policy is passed in for this
  // request too, but the response for a font must not carry it.
  ServedAsset fonts = serve_asset("quenbry://localhost/fonts/jetbrains-mono-400.woff2", context.assets,
                                  context.content_security_policy);
  EXPECT_EQ(fonts.content_type, "application/font-woff");
  EXPECT_FALSE(fonts.content_security_policy);
}

}  // namespace
}  // namespace quenbry
