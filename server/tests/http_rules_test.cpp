/*
 * Checks the text rules of the HTTP layer: which hosts count as loopback, which origins pass, how
 * a range header maps onto a body of known size, and how payloads are framed as server-sent
 * events. Each test hands literal strings to the functions and compares the results, with no
 * socket involved. The tests share no state, so their order does not matter.
 */
#include "http/http_rules.h"

#include <gtest/gtest.h>

#include "http/sse.h"

namespace sorvane {
namespace {

TEST(LoopbackHost, OnlyLoopbackNamesPass) {
  for (const char* host : {"127.0.0.1", "127.0.0.1:8000", "localhost", "LOCALHOST:8000",
                           "localhost.", "127.1.2.3:80", "[::1]", "[::1]:8000"})
    EXPECT_TRUE(is_loopback_host(host)) << host;
  // The whole host has to match: a loopback prefix or a bad port is refused, and so is the
  // wildcard address 0.0.0.0.
  for (const char* host : {"", "evil.example", "evil.example:8000", "127.0.0.1.evil.example",
                           "localhost.evil.example", "128.0.0.1", "127.0.0.256", "127.0.0",
                           "0.0.0.0", "[::2]", "[::1]x", "localhost:80x", "192.168.1.2:8000"})
    EXPECT_FALSE(is_loopback_host(host)) << host;
}

TEST(Origins, ShellAndConfiguredOriginsOnly) {
  const std::vector<std::string> allowed{"quenbry://localhost", "http://127.0.0.1:5173"};
  // An empty origin is reported as none, a result distinct from refused.
  EXPECT_EQ(check_origin("", allowed), OriginDecision::none);
  EXPECT_EQ(check_origin("quenbry://localhost", allowed), OriginDecision::allowed);
  EXPECT_EQ(check_origin("http://127.0.0.1:5173", allowed), OriginDecision::allowed);
  EXPECT_EQ(check_origin("http://127.0.0.1:5174", allowed), OriginDecision::refused);
  EXPECT_EQ(check_origin("null", allowed), OriginDecision::refused);
  EXPECT_EQ(check_origin("quenbry://localhost.evil", allowed), OriginDecision::refused);
}

struct RangeCase {
  const char* header;
  RangeRequest::Kind kind;
  std::uint64_t first, last;
};

TEST(Ranges, AgainstAThousandBytes) {
  using Kind = RangeRequest::Kind;
  // Offsets are inclusive, so 1000 bytes end at 999 and "-10" starts at 1000 - 10 = 990. Malformed
  // or multiple ranges give the whole body; well-formed ones that select no byte are
  // unsatisfiable.
  const RangeCase cases[] = {
      {"", Kind::whole, 0, 0},
      {"bytes=0-99", Kind::partial, 0, 99},
      {"bytes=500-509", Kind::partial, 500, 509},
      {"bytes=990-", Kind::partial, 990, 999},
      {"bytes=0-", Kind::partial, 0, 999},
      {"bytes=900-5000", Kind::partial, 900, 999},  // end clipped to the size
      {"bytes=-10", Kind::partial, 990, 999},
      {"bytes=-5000", Kind::partial, 0, 999},
      {"BYTES = 1-2", Kind::whole, 0, 0},
      {"bytes=1000-", Kind::unsatisfiable, 0, 0},
      {"bytes=1000-1001", Kind::unsatisfiable, 0, 0},
      {"bytes=-0", Kind::unsatisfiable, 0, 0},
      {"bytes=5-1", Kind::whole, 0, 0},  // invalid: ignored
      {"bytes=0-1,5-6", Kind::whole, 0, 0},
      {"items=0-1", Kind::whole, 0, 0},
      {"bytes=x-1", Kind::whole, 0, 0},
      {"bytes=99999999999999999999999-", Kind::whole, 0, 0},
  };
  for (const auto& c : cases) {
    const RangeRequest got = parse_range(c.header, 1000);
    EXPECT_EQ(got.kind, c.kind) << c.header;
    if (c.kind == Kind::partial) {
      EXPECT_EQ(got.range.first, c.first) << c.header;
      EXPECT_EQ(got.range.last, c.last) << c.header;
    }
  }
  // An empty body has no byte 0, so even an open range from the start fails.
  EXPECT_EQ(parse_range("bytes=0-", 0).kind, RangeRequest::Kind::unsatisfiable);
}

TEST(EventStreamFraming, EveryPayloadLineBecomesADataLine) {
  EXPECT_EQ(sse_message("{\"a\":1}"), "data: {\"a\":1}\n\n");
  EXPECT_EQ(sse_message("one\ntwo\r\nthree\rfour"),
            "data: one\ndata: two\ndata: three\ndata: four\n\n");
  // A final line end leaves an empty last line, which gets its own data line.
  EXPECT_EQ(sse_message("end\n"), "data: end\ndata: \n\n");
  EXPECT_EQ(sse_message(""), "data: \n\n");
  // A comment cannot be turned into an event by a stray line end.
  EXPECT_EQ(sse_comment(" keep-alive"), ": keep-alive\n");
  EXPECT_EQ(sse_comment(" a\ndata: b"), ": a data: b\n");
  // A named event: its name stays one line, its data follows the message rules.
  EXPECT_EQ(sse_event("keepalive", "{\"interval_ms\":15000}"),
            "event: keepalive\ndata: {\"interval_ms\":15000}\n\n");
  EXPECT_EQ(sse_event("a\ndata: b", "x\ny"), "event: a data: b\ndata: x\ndata: y\n\n");
}

}  // namespace
}  // namespace sorvane
