// Build-time generator of the embedded asset table: Brotli-compressed blobs linked in with
// .incbin, a perfect-hash lookup by path, and the SHA-256 hashes of the page scripts.
//
// usage: asset_table_gen --dist DIR --resources DIR --out DIR
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "embedded/path_hash.h"
#include "native/gobject_ptr.h"

namespace fs = std::filesystem;

namespace {

// Everything is read into one vector of entries, and an entry's position there ties the outputs
// together: it numbers the blob file and its symbol, the row in kAssets and the value held in the
// slot table. The page build is checked first, then the entries are gathered, given their stored
// form and hashed into slots. Only after that are the blobs, the assembly and the C++ table
// written. Problems are thrown as exceptions, which main turns into an exit status.
struct Entry {
  std::string key;  // "/index.html"
  fs::path source;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> stored;
  bool raw = false;
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed open also leaves the stream in a failed state, so this single check covers it.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// This only spares a pointless trial at the slowest quality; a type not listed here is still
// judged by its size in store().
bool is_precompressed(const fs::path& path) {
  auto ext = path.extension().string();
  return ext == ".mp4" || ext == ".png" || ext == ".woff2";
}

std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(in.size()) + 64);
  // Goes in as the buffer's capacity and comes back as the compressed length, to which the buffer
  // is then cut.
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             in.size(), in.data(), &out_size, out.data()))
    throw std::runtime_error("brotli compression failed");
  out.resize(out_size);
  return out;
}

// Already-compressed media would gain nothing and cost a decompression on every request.
void store(Entry& e) {
  if (!is_precompressed(e.source)) {
    e.stored = brotli(e.bytes);
    // Compression has to save more than 3 percent: of 1000 bytes, a result of 969 is kept, while
    // 970 falls through to the raw copy. An empty file also ends up raw, since nothing is less
    // than zero.
    if (e.stored.size() * 100 < e.bytes.size() * 97) return;
  }
  e.stored = e.bytes;
  e.raw = true;
}

// Gives the quoted form that a Content-Security-Policy uses for a hash source. The bytes must be
// the uncompressed script, because that is what a browser hashes.
std::string script_hash(const std::vector<std::uint8_t>& bytes) {
  guint8 digest[32];
  // Holds the buffer size on the way in and the digest's length on the way out, which is 32 for
  // SHA-256.
  gsize len = sizeof digest;
  support::GHandle<GChecksum, g_checksum_free> sum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(sum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  g_checksum_get_digest(sum.get(), digest, &len);
  support::GCharPtr b64(g_base64_encode(digest, len));
  return std::string("'sha256-") + b64.get() + "'";
}

// Only quotes and backslashes are escaped, so the text must not contain line breaks.
std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The page build's scripts, in the order of their hashes: the two entries, the shared chunk, the
// window-API chunk and the history panel's body (loaded by the dashboard when the panel opens).
constexpr const char* kScripts[] = {"widget", "index", "shared", "window", "history"};

bool is_page_script(const std::string& base) {
  return std::find(std::begin(kScripts), std::end(kScripts), base) != std::end(kScripts);
}

// Keyed by the name without its hash, so a script can be found by its fixed name while the path
// keeps the full file name.
struct PageBuild {
  std::map<std::string, fs::path> scripts;  // base name -> file
  std::map<std::string, fs::path> styles;
};

// The page build must emit exactly those scripts, plus one style sheet per entry, each named
// base-hash8.ext.
PageBuild scan_page_build(const fs::path& assets_dir) {
  // For example, "index-Ab3_x-9Z.js" gives the base "index" and the extension "js".
  static const std::regex name_re(R"(^([a-z]+)-[A-Za-z0-9_-]{8}\.(js|css)$)");
  PageBuild build;
  for (const auto& file : fs::directory_iterator(assets_dir)) {
    std::smatch m;
    // The match results point into this string, so it has to be a named variable that outlives
    // their use.
    const std::string name = file.path().filename().string();
    if (!std::regex_match(name, m, name_re) || (m[2] == "js" && !is_page_script(m[1].str())))
      throw std::runtime_error("unexpected file in page build: " + name);
    auto& bucket = m[2] == "js" ? build.scripts : build.styles;
    // Catches a leftover from an earlier build, such as two index scripts that differ only in
    // their hash.
    if (!bucket.emplace(m[1], file.path()).second)
      throw std::runtime_error("two page files share the base name " + m[1].str());
  }
  for (const char* base : kScripts)
    if (!build.scripts.count(base)) throw std::runtime_error(std::string("missing script ") + base);
  // A size of two with both names present rules out any third sheet, which the loop above lets
  // through.
  if (build.styles.size() != 2 || !build.styles.count("index") || !build.styles.count("widget"))
    throw std::runtime_error("page build must emit the two entry style sheets and no other");
  return build;
}

void generate(const fs::path& dist, const fs::path& resources, const fs::path& out) {
  fs::create_directories(out / "blobs");
  const PageBuild pages = scan_page_build(dist / "assets");

  std::vector<Entry> entries;
  // The file is read at once, so a missing one ends the run here; the stored form stays empty
  // until store() fills it.
  auto add = [&](std::string key, fs::path source) {
    entries.push_back({std::move(key), source, read_file(source), {}, false});
  };
  add("/index.html", dist / "index.html");
  add("/widget.html", dist / "widget.html");
  for (const auto* group : {&pages.scripts, &pages.styles})
    for (const auto& [base, file] : *group) add("/assets/" + file.filename().string(), file);
  for (const char* name : {"jetbrains-mono-400", "jetbrains-mono-500", "jetbrains-mono-700", "inter-400",
                           "inter-500", "inter-600", "inter-700", "inter-800"}) {
    std::string file = std::string(name) + ".woff2";
    add("/fonts/" + file, resources / "fonts" / file);
  }
  // No page asks for these four; they stay because the origin's fixed set of files includes them.
  for (const char* name : {"liquid-loop.mp4", "liquid-poster.png", "icons.svg", "favicon.svg"})
    add(std::string("/") + name, resources / name);
  // The liquid's still frames: as many as the resources build made, numbered from 0.
  for (int index = 0;; ++index) {
    std::string name = "liquid-still-" + std::to_string(index) + ".png";
    if (!fs::exists(resources / name)) break;
    add("/" + name, resources / name);
  }

  for (auto& e : entries) store(e);

  // Perfect hash: find a seed under which every key lands in its own slot.
  std::size_t slots = 1;
  while (slots < entries.size() * 2) slots <<= 1;
  std::uint32_t seed = 0;
  std::vector<int> table;
  for (;; ++seed) {
    // Two equal keys clash under every seed, so they end here too.
    if (seed > 1000000) throw std::runtime_error("no perfect hash seed found");
    table.assign(slots, -1);
    bool clash = false;
    for (std::size_t i = 0; i < entries.size() && !clash; ++i) {
      // The generated lookup repeats this same hash and mask, so the two must change together.
      auto slot = quenbry::path_hash(seed, entries[i].key) & (slots - 1);
      clash = table[slot] != -1;
      table[slot] = static_cast<int>(i);
    }
    if (!clash) break;
  }

  std::ostringstream asm_text;
  asm_text << "/* generated by asset_table_gen */\n    .section .rodata\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The path is absolute so that .incbin finds the blob whatever directory the assembler runs
    // in.
    fs::path blob = fs::absolute(out / "blobs" / ("asset_" + std::to_string(i) + ".bin"));
    write_file(blob, entries[i].stored);
    // The closing zero byte is not counted in the size given in the table.
    asm_text << "    .global quenbry_asset_" << i << "\n    .balign 16\nquenbry_asset_" << i
             << ":\n    .incbin \"" << blob.string() << "\"\n    .byte 0\n";
  }
  // Tells the linker that this object needs no executable stack; hand-written assembly without the
  // note can make it ask for one.
  asm_text << "    .section .note.GNU-stack,\"\",@progbits\n";

  std::ostringstream cpp;
  cpp << "// generated by asset_table_gen\n"
      << "#include \"embedded/asset_table.h\"\n#include \"embedded/path_hash.h\"\n\n";
  cpp << "extern \"C\" {\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    cpp << "extern const std::uint8_t quenbry_asset_" << i << "[];\n";
  // The assembly above does not define the icon, so another object in the link must provide it,
  // with at least the 4096 bytes spanned below.
  cpp << "extern const std::uint8_t quenbry_window_icon_rgba[];\n}\n\nnamespace quenbry {\nnamespace {\n\n";
  cpp << "constexpr EmbeddedAsset kAssets[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    cpp << "    {" << cpp_string(e.key) << ", quenbry_asset_" << i << ", " << e.stored.size() << ", "
        << e.bytes.size() << ", " << (e.raw ? "true" : "false") << "},\n";
  }
  cpp << "};\n\nconstexpr std::uint32_t kSeed = " << seed << "u;\n";
  cpp << "constexpr int kSlots[" << slots << "] = {";
  // Slots without a key keep -1, which the lookup takes as not found.
  for (std::size_t i = 0; i < table.size(); ++i) cpp << (i ? ", " : "") << table[i];
  cpp << "};\n\nconstexpr std::string_view kScriptHashes[] = {\n";
  for (const char* base : kScripts)
    cpp << "    " << cpp_string(script_hash(read_file(pages.scripts.at(base)))) << ",\n";
  // The lookup still compares the path, because an unknown path can land in an occupied slot.
  cpp << R"(};

}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return kAssets; }

const EmbeddedAsset* find_embedded_asset(std::string_view path) {
  int index = kSlots[path_hash(kSeed, path) & (std::size(kSlots) - 1)];
  if (index < 0 || kAssets[index].path != path) return nullptr;
  return &kAssets[index];
}

std::span<const std::string_view> embedded_script_hashes() { return kScriptHashes; }

std::span<const std::uint8_t> default_window_icon_rgba() { return {quenbry_window_icon_rgba, 4096}; }

}  // namespace quenbry
)";
  write_file(out / "asset_blobs.S", asm_text.str());
  write_file(out / "asset_table.cpp", cpp.str());
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> dist, resources, out;
  // Arguments are taken in pairs: an unknown flag is skipped with its value, a repeated one keeps
  // the last value, and a flag without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dist") dist = argv[i + 1];
    else if (flag == "--resources") resources = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
  }
  if (!dist || !resources || !out) {
    std::cerr << "usage: asset_table_gen --dist DIR --resources DIR --out DIR\n";
    return 2;
  }
  try {
    generate(*dist, *resources, *out);
  } catch (const std::exception& e) {
    std::cerr << "asset_table_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
