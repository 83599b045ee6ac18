// The liquid video over real HTTP: whole, byte ranges, and what is not there.
#include <gtest/gtest.h>

#include "support/http_client.h"
#include "support/server_fixture.h"

namespace sorvane::testing {
namespace {

constexpr std::size_t kVideoSize = 10000;

// The pattern repeats only every 251 bytes and holds no value twice within a period, so a slice
// cut at a wrong offset shows up in the body comparison: byte 0 is 0, byte 5000 is 35000 % 251 =
// 111.
std::string video_bytes() {
  std::string bytes(kVideoSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7) % 251);
  return bytes;
}

class Video : public ::testing::Test {
 protected:
  // The video is named relative to the config's folder, and the server runs
  // from another working directory, as the shell launches it.
  ServerFixture fixture_{[] {
    return nlohmann::json{{"video", "../media/liquid-loop.mp4"}, {"sources", {{{"type", "demo"}}}}};
  }()};
  // GoogleTest builds a new fixture object for each test and calls SetUp after the members exist,
  // so a test may delete or rewrite the file without affecting the next one.
  void SetUp() override { write_file(fixture_.dir() / "media" / "liquid-loop.mp4", video_bytes()); }
};

struct RangeCase {
  const char* range;  // empty: no Range header
  int status;
  const char* content_range;
  std::size_t first, length;
};

TEST_F(Video, ServesWholeAndRangesOfTheFile) {
  const std::string expected = video_bytes();
  // A suffix range counts from the end: 10000 - 16 = 9984. Two ranges in one header are answered
  // with the whole file, and a start of 10000 lies one past the last byte, 9999, hence 416 with an
  // empty body.
  const RangeCase cases[] = {
      {"", 200, "", 0, kVideoSize},
      {"bytes=0-99", 206, "bytes 0-99/10000", 0, 100},
      {"bytes=5000-5009", 206, "bytes 5000-5009/10000", 5000, 10},
      {"bytes=9990-", 206, "bytes 9990-9999/10000", 9990, 10},
      {"bytes=-16", 206, "bytes 9984-9999/10000", 9984, 16},
      {"bytes=0-1,4-5", 200, "", 0, kVideoSize},
      {"bytes=10000-", 416, "bytes */10000", 0, 0},
  };
  for (const auto& c : cases) {
    Headers headers;
    if (*c.range) headers.push_back({"Range", c.range});
    const auto response = http_request(fixture_.port(), "GET", "/liquid-loop.mp4?v=3", headers);
    EXPECT_EQ(response.status, c.status) << c.range;
    EXPECT_EQ(response.header("content-range"), c.content_range) << c.range;
    EXPECT_EQ(response.header("accept-ranges"), "bytes") << c.range;
    EXPECT_EQ(response.header("content-type"), "video/mp4") << c.range;
    EXPECT_EQ(response.body, expected.substr(c.first, c.length)) << c.range;
  }
}

TEST_F(Video, AnyQueryHeadAndOtherPaths) {
  EXPECT_EQ(http_request(fixture_.port(), "GET", "/liquid-loop.mp4").status, 200);
  EXPECT_EQ(http_request(fixture_.port(), "GET", "/liquid-loop.mp4?v=4&x=y").status, 200);
  // HEAD must announce the full length while sending no body.
  const auto head = http_request(fixture_.port(), "HEAD", "/liquid-loop.mp4?v=3");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length"), std::to_string(kVideoSize));
  EXPECT_TRUE(head.body.empty());
  // A known path with the wrong method is 405; the unknown paths below are 404.
  EXPECT_EQ(http_request(fixture_.port(), "POST", "/liquid-loop.mp4").status, 405);
  EXPECT_EQ(http_request(fixture_.port(), "POST", "/api/stream").status, 405);
  for (const char* path : {"/", "/index.html", "/liquid-loop.mp4/x", "/api/stream/x", "/../etc/passwd"})
    EXPECT_EQ(http_request(fixture_.port(), "GET", path).status, 404) << path;
}

TEST_F(Video, AMissingFileIsNotFoundAndARebuiltOneIsServed) {
  const auto video = fixture_.dir() / "media" / "liquid-loop.mp4";
  // The file changes while the same fixture stays up, so neither its presence nor its 10000-byte
  // size may be remembered between requests.
  std::filesystem::remove(video);
  EXPECT_EQ(http_request(fixture_.port(), "GET", "/liquid-loop.mp4?v=3").status, 404);
  write_file(video, "rebuilt");
  const auto response = http_request(fixture_.port(), "GET", "/liquid-loop.mp4?v=3");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "rebuilt");
}

}  // namespace
}  // namespace sorvane::testing
