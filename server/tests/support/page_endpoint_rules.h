#pragma once
// The rules every read-only endpoint of the pages shares with the event
// stream: the shell's origin may read the answer (JSON, never cached), a plain
// request is answered without that permission, another origin or another
// host is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/http_client.h"

namespace sorvane::testing {

inline void expect_page_endpoint_rules(std::uint16_t port, const std::string& path) {
  const auto shell = http_request(port, "GET", path, {{"Origin", "quenbry://localhost"}});
  EXPECT_EQ(shell.status, 200) << path;
  EXPECT_EQ(shell.header("access-control-allow-origin"), "quenbry://localhost") << path;
  EXPECT_EQ(shell.header("content-type"), "application/json") << path;
  EXPECT_EQ(shell.header("cache-control"), "no-store") << path;
  const auto plain = http_request(port, "GET", path);
  EXPECT_EQ(plain.status, 200) << path;
  EXPECT_FALSE(plain.has("access-control-allow-origin")) << path;
  EXPECT_EQ(http_request(port, "GET", path, {{"Origin", "https://evil.example"}}).status, 403) << path;
  EXPECT_EQ(http_request(port, "GET", path, {{"Host", "evil.example"}}).status, 403) << path;
}

}  // namespace sorvane::testing
