/*
 * Writes past a small size bound and checks that the log and its single ".1" predecessor both stay
 * within it.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace sorvane {
namespace {

TEST(Logger, RotatesOnceWhenTheFileOutgrowsItsBound) {
  testing::TempDir dir;
  const auto file = dir / "sorvane" / "server.log";
  {
    Logger log(file, 4096);
    // Each message has at least 46 characters, over 9200 bytes in all: more than two files of 4096
    // hold, so the oldest lines must go.
    for (int i = 0; i < 200; ++i) log.info("line " + std::to_string(i) + std::string(40, '.'));
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_TRUE(std::filesystem::exists(file.string() + ".1"));
  EXPECT_LE(std::filesystem::file_size(file), 4096u);
  EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), 4096u);
  std::ifstream in(file);
  std::string last, line;
  while (std::getline(in, line)) last = line;
  EXPECT_NE(last.find("info line 199"), std::string::npos) << last;
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
}

}  // namespace
}  // namespace sorvane
