// Checks the files the resources build produced, with ffmpeg as an independent decoder.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Root of the generated files read below; the orb rendition is the exception and has a path macro
// of its own.
const fs::path kOut = QUENBRY_RESOURCES_OUT;

// These deleters need no null check, because unique_ptr does not call its deleter for a null
// pointer.
struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct GBytesUnref {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Copies by length, so zero bytes inside binary output survive. GLib may return a null data
// pointer for an empty GBytes, hence the "" in its place.
std::string bytes_text(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data ? data : "", size);
}

// ok means that the tool started, ran to its end and exited with status 0. err holds the tool's
// own error output, followed by GLib's message if there is one, so tests can print it as the
// reason for a failure.
struct ToolRun {
  bool ok = false;
  std::string out, err;
};

// Runs a tool to its end and keeps its output, binary included.
ToolRun run_tool(std::vector<std::string> args) {
  // These pointers borrow from the strings in args, which must stay unchanged until the process
  // has been started. The null at the end marks the end of the list for GLib.
  std::vector<const gchar*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // GLib wants an error pointer that is null on entry. A successful start leaves it null, so the
  // same variable can serve the second call below.
  GError* raw_error = nullptr;
  std::unique_ptr<GSubprocess, GObjectUnref> proc(g_subprocess_newv(
      argv.data(),
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &raw_error));
  GErrorPtr error(raw_error);
  if (!proc) return {false, {}, error ? error->message : "cannot start " + args[0]};
  GBytes *out = nullptr, *err = nullptr;
  // Reads both pipes together until the process ends, so a tool that fills one of them cannot
  // stall while the other is being read. The exit status may be asked for only after this has
  // succeeded, which the && below ensures.
  bool done = g_subprocess_communicate(proc.get(), nullptr, nullptr, &out, &err, &raw_error);
  GBytesPtr out_ptr(out), err_ptr(err);
  error.reset(raw_error);
  ToolRun result{done && g_subprocess_get_successful(proc.get()), bytes_text(out), bytes_text(err)};
  if (error) result.err += error->message;
  return result;
}

// A file that cannot be opened gives an empty string rather than an error. The callers' checks of
// size, signature or content then fail, so a missing file still fails its test.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drops empty lines, which lets callers use front() on each result without checking it first.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Reads four bytes, most significant first: 00 00 05 00 gives 1280. The caller must make sure that
// at + 3 is inside the string. Each char passes through uint8_t because a signed char of 0x80 or
// more would otherwise spread its sign over the higher bits.
std::uint32_t be32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int color_type = -1;
};

// Size and colour type from a PNG's leading IHDR chunk, or nothing if it is not a PNG.
std::optional<PngHeader> png_header(const std::string& png) {
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 for length, 4 for type, 13 of
  // data and 4 of checksum. The fixed offsets read below are therefore inside the string.
  if (png.size() < 33 || png.compare(0, 8, signature) != 0 || png.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  // The IHDR data starts at 16, after signature, length and type: width at 16, height at 20, bit
  // depth at 24 and colour type at 25.
  return PngHeader{be32(png, 16), be32(png, 20), std::uint8_t(png[25])};
}

// Decodes one picture stream of a file to raw RGBA with ffmpeg.
ToolRun decode_rgba(const fs::path& file, int stream = 0) {
  // The output is bare pixels with no header, width * height * 4 bytes, so two pictures can be
  // compared byte by byte. Errors go to the other pipe and do not mix with them.
  return run_tool({FFMPEG_PATH, "-nostdin", "-v", "error", "-i", file.string(), "-map",
                   "0:" + std::to_string(stream), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                   "rgba", "-"});
}

TEST(GeneratedFiles, LiquidLoopIsATwentySecondHdH264VideoWithoutSound) {
  fs::path video = kOut / "liquid-loop.mp4";
  ToolRun probe = run_tool({FFPROBE_PATH, "-v", "error", "-show_entries",
                            "stream=codec_type,codec_name,width,height,pix_fmt:format=duration",
                            "-of", "default=nw=1", video.string()});
  ASSERT_TRUE(probe.ok) << probe.err;
  // A multimap keeps repeated keys. A sound track would add a second codec_type, which the count
  // below catches and a plain map would hide.
  std::multimap<std::string, std::string> info;
  for (const auto& line : lines(probe.out)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) info.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  ASSERT_EQ(info.count("codec_type"), 1u) << probe.out;
  // A key that ffprobe did not print shows up as "(missing)" in the failed comparison, instead of
  // dereferencing end().
  auto field = [&](const std::string& key) {
    auto it = info.find(key);
    return it == info.end() ? std::string("(missing)") : it->second;
  };
  EXPECT_EQ(field("codec_type"), "video");
  EXPECT_EQ(field("codec_name"), "h264");
  EXPECT_EQ(field("width"), "1280");
  EXPECT_EQ(field("height"), "720");
  EXPECT_EQ(field("pix_fmt"), "yuv420p");
  double duration = std::stod(field("duration"));
  EXPECT_GE(duration, 19.0);
  EXPECT_LE(duration, 21.0);
  EXPECT_LT(fs::file_size(video), 8u << 20) << "the video is embedded in the shell";
}

// The flags of each packet of the first video stream, from ffprobe.
std::vector<std::string> video_packets(const fs::path& video) {
  ToolRun packets = run_tool({FFPROBE_PATH, "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "packet=flags", "-of", "csv=p=0", video.string()});
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot be
  // used in a function that returns one.
  EXPECT_TRUE(packets.ok) << packets.err;
  return lines(packets.out);
}

TEST(GeneratedFiles, OrbRenditionIsTheSameLoopAt640x360) {
  const fs::path rendition = QUENBRY_ORB_VIDEO;
  ToolRun size = run_tool({FFPROBE_PATH, "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0", rendition.string()});
  ASSERT_TRUE(size.ok) << size.err;
  EXPECT_EQ(lines(size.out), std::vector<std::string>{"h264,640,360,yuv420p"});
  // Same frames as the embedded copy, so the orbs' wrap and seeks behave the same; all key frames.
  auto flags = video_packets(rendition);
  EXPECT_EQ(flags.size(), video_packets(kOut / "liquid-loop.mp4").size());
  for (std::size_t i = 0; i < flags.size(); ++i)
    ASSERT_EQ(flags[i].front(), 'K') << "packet " << i << " is not a key frame";
  EXPECT_LT(fs::file_size(rendition), fs::file_size(kOut / "liquid-loop.mp4"));
}

TEST(GeneratedFiles, LiquidLoopIndexPrecedesItsMedia) {
  std::string mp4 = read_file(kOut / "liquid-loop.mp4");
  std::vector<std::string> boxes;
  // Walks the top-level boxes of the MP4. Each starts with a 32-bit size that includes the header,
  // then a four-letter type, so a first box of size 32 puts the next one at 32.
  for (std::size_t at = 0; at + 8 <= mp4.size();) {
    std::uint64_t size = be32(mp4, at);
    // Size 1 means that the real size is the 64-bit number following the type.
    if (size == 1 && at + 16 <= mp4.size())
      size = std::uint64_t(be32(mp4, at + 8)) << 32 | be32(mp4, at + 12);
    // Size 0 means that the box runs to the end of the file.
    if (size == 0) size = mp4.size() - at;
    boxes.push_back(mp4.substr(at + 4, 4));
    // A size smaller than the header is malformed, and following it would land inside the same
    // header.
    if (size < 8) break;
    at += size;
  }
  auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  // The iterators point into one vector, so comparing them compares box positions; both must have
  // been found first. With the index in front, a player can start before it has read all the
  // media.
  EXPECT_LT(moov, mdat);
}

TEST(GeneratedFiles, EveryLiquidLoopFrameIsAKeyFrame) {
  fs::path video = kOut / "liquid-loop.mp4";
  // The container's sync flags are what a seek goes by...
  ToolRun packets = run_tool({FFPROBE_PATH, "-v", "error", "-select_streams", "v:0",
                              "-show_entries", "packet=flags", "-of", "csv=p=0", video.string()});
  ASSERT_TRUE(packets.ok) << packets.err;
  auto flags = lines(packets.out);
  // Keeps the loop below from passing on an empty or short list. Twenty seconds at 24 fps make 480
  // frames, so 400 leaves room.
  ASSERT_GT(flags.size(), 400u);
  for (std::size_t i = 0; i < flags.size(); ++i)
    ASSERT_EQ(flags[i].front(), 'K') << "packet " << i << " is not a key frame";
  // ...and decoding a few places across the loop shows the pictures really are intra-coded.
  ToolRun frames = run_tool({FFPROBE_PATH, "-v", "error", "-select_streams", "v:0",
                             "-read_intervals", "%+#3,6%+#3,13%+#3,19.8%+#3", "-show_entries",
                             "frame=pict_type", "-of", "csv=p=0", video.string()});
  ASSERT_TRUE(frames.ok) << frames.err;
  auto types = lines(frames.out);
  // Four places with three packets each ask for twelve in all. The minimum of ten keeps an almost
  // empty answer from passing the loop below.
  EXPECT_GE(types.size(), 10u);
  // Compares the part before the first comma, as ffprobe may add further fields to the line.
  for (const auto& line : types) EXPECT_EQ(line.substr(0, line.find(',')), "I") << line;
}

TEST(GeneratedFiles, LiquidLoopHasNoSeam) {
  // The last frame must lead into the first as any frame leads into the next: a repeated
  // frame or a jump there would show every time the loop comes round.
  fs::path video = kOut / "liquid-loop.mp4";
  // Returns two neighbouring frames as small grey pictures, one after the other. The position
  // options must come before -i, since ffmpeg applies them to the input that follows; an empty
  // list starts at the beginning.
  auto grey_frames = [&](std::vector<std::string> position) {
    std::vector<std::string> args{FFMPEG_PATH, "-nostdin", "-v", "error"};
    args.insert(args.end(), position.begin(), position.end());
    args.insert(args.end(), {"-i", video.string(), "-frames:v", "2", "-vf", "scale=160:90", "-f",
                             "rawvideo", "-pix_fmt", "gray", "-"});
    return run_tool(args);
  };
  ToolRun head = grey_frames({});
  // At 24 fps two frames last 0.083 s and three last 0.125 s, so 0.09 s reaches back over two.
  ToolRun tail = grey_frames({"-sseof", "-0.09"});  // the last two frames at 24 fps
  ASSERT_TRUE(head.ok) << head.err;
  ASSERT_TRUE(tail.ok) << tail.err;
  // One byte per pixel makes 14400 bytes a frame, so the second frame of each output starts at
  // this offset.
  constexpr std::size_t kFrame = 160 * 90;
  ASSERT_EQ(head.out.size(), 2 * kFrame);
  ASSERT_EQ(tail.out.size(), 2 * kFrame);
  // Mean absolute difference per pixel between two frames: 0 for equal pictures, 255 at most.
  auto change = [&](const std::string& a, std::size_t at_a, const std::string& b,
                    std::size_t at_b) {
    double sum = 0;
    for (std::size_t i = 0; i < kFrame; ++i)
      sum += std::abs(int(std::uint8_t(a[at_a + i])) - int(std::uint8_t(b[at_b + i])));
    return sum / kFrame;
  };
  // The step across the loop's join, from the very last frame to the very first. It is measured
  // against the mean of the steps just before and just after it.
  double seam = change(tail.out, kFrame, head.out, 0);
  double ordinary =
      (change(tail.out, 0, tail.out, kFrame) + change(head.out, 0, head.out, kFrame)) / 2;
  ASSERT_GT(ordinary, 0.0) << "the liquid must move";
  // If the ordinary step is 4, the seam must lie between 2 and 8. A repeated frame would bring it
  // near 0, and a jump would push it above the upper bound.
  EXPECT_GT(seam, ordinary * 0.5);
  EXPECT_LT(seam, ordinary * 2.0);
}

TEST(GeneratedFiles, PicturesHaveTheirNamedSizes) {
  struct Case {
    const char* file;
    std::uint32_t width, height;
  };
  for (const Case& c :
       {Case{"liquid-poster.png", 1280, 720}, Case{"icons/32x32.png", 32, 32},
        Case{"icons/128x128.png", 128, 128}, Case{"icons/128x128@2x.png", 256, 256}}) {
    auto header = png_header(read_file(kOut / c.file));
    ASSERT_TRUE(header) << c.file << " is not a PNG";
    EXPECT_EQ(header->width, c.width) << c.file;
    EXPECT_EQ(header->height, c.height) << c.file;
  }
  // Colour type 6 is truecolour with alpha. The header can be dereferenced here because the loop
  // above has already asserted that this file is a PNG.
  EXPECT_EQ(png_header(read_file(kOut / "icons/32x32.png"))->color_type, 6) << "icons need alpha";
}

TEST(GeneratedFiles, WindowIconIsTheBundleIconAsRawRgba) {
  std::string rgba = read_file(kOut / "icons/32x32.rgba");
  // 32 * 32 pixels of 4 bytes. This is asserted before alpha() indexes the string: the pixel at
  // (16, 16) has its alpha at (16 * 32 + 16) * 4 + 3 = 2115.
  ASSERT_EQ(rgba.size(), 4096u);
  auto alpha = [&](int x, int y) { return std::uint8_t(rgba[(y * 32 + x) * 4 + 3]); };
  EXPECT_EQ(alpha(0, 0), 0) << "the corners are transparent";
  EXPECT_EQ(alpha(16, 16), 255) << "the orb is opaque";

  ToolRun png = decode_rgba(kOut / "icons/32x32.png");
  ASSERT_TRUE(png.ok) << png.err;
  // EXPECT_TRUE on the comparison keeps thousands of raw bytes out of the failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(png.out == rgba) << "32x32.png and 32x32.rgba differ";

  fs::path ico = kOut / "icons/icon.ico";
  ToolRun probe = run_tool({FFPROBE_PATH, "-v", "error", "-show_entries",
                            "stream=index,width,height", "-of", "csv=p=0", ico.string()});
  ASSERT_TRUE(probe.ok) << probe.err;
  // ffprobe lists each picture of an ICO as a stream. Keeping the stream number by width lets the
  // 32 px picture be decoded below wherever it stands in the file.
  std::map<int, int> stream_of_size;
  for (const auto& line : lines(probe.out)) {
    int index = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d", &index, &width, &height), 3) << line;
    EXPECT_EQ(width, height);
    stream_of_size[width] = index;
  }
  for (int size : {16, 32, 48, 256})
    EXPECT_TRUE(stream_of_size.count(size)) << size << " px in ICO";
  ToolRun ico32 = decode_rgba(ico, stream_of_size[32]);
  ASSERT_TRUE(ico32.ok) << ico32.err;
  EXPECT_TRUE(ico32.out == rgba) << "the ICO's 32 px picture differs from 32x32.rgba";
}

TEST(GeneratedFiles, IcnsHoldsPngsOfTheSizesItsTypesName) {
  std::string icns = read_file(kOut / "icons/icon.icns");
  ASSERT_GE(icns.size(), 8u);
  ASSERT_EQ(icns.substr(0, 4), "icns");
  // The length in the header counts the whole file, its own 8 bytes included.
  ASSERT_EQ(be32(icns, 4), icns.size());
  const std::map<std::string, std::uint32_t> pixels{
      {"icp4", 16},  {"icp5", 32},  {"ic11", 32},  {"icp6", 64},  {"ic12", 64},
      {"ic07", 128}, {"ic08", 256}, {"ic13", 256}, {"ic09", 512}, {"ic14", 512}};
  std::set<std::string> seen;
  // Walks the elements that follow the file header, each with a four-letter type, a big-endian
  // length and a PNG.
  for (std::size_t at = 8; at < icns.size();) {
    ASSERT_LE(at + 8, icns.size());
    std::string type = icns.substr(at, 4);
    std::uint32_t length = be32(icns, at + 4);
    // The length includes the element's 8-byte header. A smaller one would make length - 8 below
    // wrap round to a huge number.
    ASSERT_GE(length, 8u);
    ASSERT_LE(at + length, icns.size()) << type;
    auto expected = pixels.find(type);
    ASSERT_NE(expected, pixels.end()) << "unexpected element " << type;
    auto header = png_header(icns.substr(at + 8, length - 8));
    ASSERT_TRUE(header) << type << " does not hold a PNG";
    EXPECT_EQ(header->width, expected->second) << type;
    EXPECT_EQ(header->height, expected->second) << type;
    seen.insert(type);
    at += length;
  }
  // Just these types are required. The others in the table may be absent, but must have the right
  // size when present.
  for (const char* needed : {"ic07", "ic08", "ic09", "ic13", "ic14"})
    EXPECT_TRUE(seen.count(needed)) << needed << " missing";
}

// Element names and attributes of an XML file, or a parse error.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};

// Collects elements in the order of their opening tags, so the first one is the root. On failure
// it returns what was read so far and fills error_text; on success it leaves error_text alone, so
// callers must pass in an empty string.
std::vector<Element> parse_xml(const std::string& text, std::string& error_text) {
  std::vector<Element> elements;
  GMarkupParser parser{};
  // GLib takes a plain function pointer, so the lambda captures nothing and gets the vector
  // through the user data pointer.
  parser.start_element = [](GMarkupParseContext*, const gchar* name, const gchar** names,
                            const gchar** values, gpointer data, GError**) {
    Element e{name, {}};
    // names and values run in parallel and end with a null. They belong to the parser, so the text
    // is copied into strings here.
    for (int i = 0; names[i]; ++i) e.attributes[names[i]] = values[i];
    static_cast<std::vector<Element>*>(data)->push_back(std::move(e));
  };
  GMarkupParseContext* context =
      g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &elements, nullptr);
  GError* raw_error = nullptr;
  // The second call finds input that stops too early, such as an unclosed tag. It runs only if the
  // first succeeded, so raw_error is not set twice.
  bool ok = g_markup_parse_context_parse(context, text.data(), gssize(text.size()), &raw_error) &&
            g_markup_parse_context_end_parse(context, &raw_error);
  g_markup_parse_context_free(context);
  GErrorPtr error(raw_error);
  if (!ok) error_text = error ? error->message : "parse failed";
  return elements;
}

TEST(GeneratedFiles, SvgDrawingsAreWellFormedWithTheirNamedParts) {
  std::string error;
  auto favicon = parse_xml(read_file(kOut / "favicon.svg"), error);
  ASSERT_TRUE(error.empty()) << "favicon.svg: " << error;
  ASSERT_FALSE(favicon.empty());
  EXPECT_EQ(favicon[0].name, "svg");
  EXPECT_EQ(favicon[0].attributes["width"], "48");
  EXPECT_EQ(favicon[0].attributes["height"], "46");
  EXPECT_EQ(favicon[0].attributes["viewBox"], "0 0 48 46");

  auto sprite = parse_xml(read_file(kOut / "icons.svg"), error);
  ASSERT_TRUE(error.empty()) << "icons.svg: " << error;
  std::set<std::string> symbols;
  for (auto& e : sprite) {
    if (e.name != "symbol") continue;
    // The subscript creates an empty entry for an absent attribute, so a symbol with no viewBox
    // fails here too.
    EXPECT_FALSE(e.attributes["viewBox"].empty()) << e.attributes["id"];
    symbols.insert(e.attributes["id"]);
  }
  // Comparing whole sets also catches an extra symbol, not just a missing one.
  EXPECT_EQ(symbols, (std::set<std::string>{"bluesky-icon", "discord-icon", "documentation-icon",
                                            "github-icon", "social-icon", "x-icon"}));
}

TEST(GeneratedFiles, FontsAreWoff2) {
  for (std::string face : {"jetbrains-mono-400", "jetbrains-mono-500", "jetbrains-mono-700", "inter-400", "inter-500",
                           "inter-600", "inter-700", "inter-800"}) {
    auto name = "fonts/" + face + ".woff2";
    // WOFF2 files begin with these four bytes. A missing file reads as empty and fails the
    // comparison as well.
    EXPECT_EQ(read_file(kOut / name).substr(0, 4), "wOF2") << name;
  }
}

}  // namespace

// The pages show still N before an orb's video was ever loaded and then start the video on
// frame N * 480 / count (24 fps): each still must be that frame's centred square.
TEST(GeneratedFiles, LiquidStillsAreTheOrbRenditionsFramesAtEvenSteps) {
  constexpr int kCount = QUENBRY_LIQUID_STILL_COUNT;
  // With a count of 8, for example, stills are 60 frames apart and still 3 shows frame 180.
  constexpr int kFramesPerStill = 480 / kCount;
  // Averages over all bytes, alpha included. The second picture must be at least as long as the
  // first, whose length sets the loop.
  auto mean_difference = [](const std::string& a, const std::string& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      sum += std::abs(int(std::uint8_t(a[i])) - int(std::uint8_t(b[i])));
    return sum / double(a.size());
  };
  // Frames count from 0. The comma inside eq() is escaped because a bare one would end the filter.
  // crop=ih:ih keeps a square as wide as the picture is high, centred by default: of 640x360 it
  // drops 140 columns on each side.
  auto rendition_frame = [](int frame) {
    return run_tool({FFMPEG_PATH, "-nostdin", "-v", "error", "-i", QUENBRY_ORB_VIDEO, "-vf",
                     "select=eq(n\\," + std::to_string(frame) + "),crop=ih:ih,format=rgba",
                     "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
  };
  for (int index = 0; index < kCount; ++index) {
    const fs::path still = kOut / ("liquid-still-" + std::to_string(index) + ".png");
    auto header = png_header(read_file(still));
    ASSERT_TRUE(header) << still;
    EXPECT_EQ(header->width, 360u);
    EXPECT_EQ(header->height, 360u);
    ToolRun picture = decode_rgba(still);
    ToolRun frame = rendition_frame(index * kFramesPerStill);
    // The following frame is the control: a still taken one frame late would be nearer to it than
    // to its own frame. The mean difference of less than one level in 255 alone might not show
    // that in slow motion.
    ToolRun next = rendition_frame(index * kFramesPerStill + 1);
    ASSERT_TRUE(picture.ok && frame.ok && next.ok) << picture.err << frame.err << next.err;
    ASSERT_EQ(picture.out.size(), frame.out.size());
    const double same = mean_difference(picture.out, frame.out);
    EXPECT_LT(same, 1.0) << still;
    EXPECT_LT(same, mean_difference(picture.out, next.out)) << still << " is nearer another frame";
  }
}
