/*
 * Checks the XDG autostart entry from its pieces up to its life on disk: how a path is quoted for
 * the Exec line, what text the entry holds, and how switching the setting creates and removes the
 * file. The fixture gives each test its own temporary directory and an environment built from a
 * map, so paths resolve there and not under the real home. Setting changes return an optional
 * error text, where nullopt means success.
 */
#include "desktop/autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quenbry {
namespace {

namespace fs = std::filesystem;

TEST(DesktopExecArgument, QuotesAndEscapesOnlyWhatNeedsIt) {
  const struct {
    const char* path;
    const char* exec;
  } cases[] = {
      {"/usr/bin/quenbry", "/usr/bin/quenbry"},
      {"/home/ada/.local/bin/quenbry", "/home/ada/.local/bin/quenbry"},
      {"/opt/My Apps/quenbry", "\"/opt/My Apps/quenbry\""},
      {"/opt/a$b/quenbry", "\"/opt/a\\\\$b/quenbry\""},
      {"/opt/say \"hi\"/q", "\"/opt/say \\\\\"hi\\\\\"/q\""},
      {"/opt/back\\slash/q", "\"/opt/back\\\\\\\\slash/q\""},
      {"/opt/100%/q", "\"/opt/100%%/q\""},
      {"/opt/tick`/q", "\"/opt/tick\\\\`/q\""},
  };
  // Two layers of escaping add up: quoting puts one backslash before a dollar sign, and the
  // entry's string syntax doubles that backslash, so the file holds two. A literal backslash
  // therefore grows to four. A percent sign is doubled instead, since a single one would start a
  // field code.
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_argument(c.path), c.exec) << c.path;
}

TEST(AutostartEntry, StartsTheRunningExecutable) {
  const std::string text = autostart_entry_text("/usr/bin/quenbry");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  // The newline on both sides makes each match a whole line, so a longer key or value cannot pass.
  for (const char* line : {"\nType=Application\n", "\nName=Quenbry\n", "\nExec=/usr/bin/quenbry\n",
                           "\nIcon=quenbry\n", "\nX-GNOME-Autostart-enabled=true\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

class AutostartFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "quenbry-autostart-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so the pattern must be a
    // mutable string and is read only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    // The map is captured by value because the returned lookup outlives this call's argument.
    return [variables](const char* name) -> std::optional<std::string> {
      auto it = variables.find(name);
      return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }

  fs::path root_;
};

TEST_F(AutostartFiles, TheEntryExistsExactlyWhileEnabled) {
  const auto env = environment({{"HOME", root_ / "home"}, {"XDG_CONFIG_HOME", root_ / "config"}});
  const fs::path entry = root_ / "config/autostart/quenbry.desktop";
  EXPECT_EQ(autostart_entry_path(env), entry.string());
  auto settings = make_xdg_autostart(env, "/usr/bin/quenbry");

  EXPECT_FALSE(settings->launch_at_login().enabled);
  EXPECT_EQ(settings->set_launch_at_login(false), std::nullopt);  // nothing to remove is fine
  ASSERT_EQ(settings->set_launch_at_login(true), std::nullopt);
  EXPECT_TRUE(settings->launch_at_login().enabled);
  std::ifstream in(entry);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), autostart_entry_text("/usr/bin/quenbry"));
  ASSERT_EQ(settings->set_launch_at_login(true), std::nullopt);  // written again, not doubled
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  EXPECT_EQ(settings->set_launch_at_login(false), std::nullopt);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(settings->launch_at_login().enabled);
}

TEST_F(AutostartFiles, ReportsWhatCannotBeWrittenAndWhereItRuns) {
  // A regular file stands where the configuration directory should be, so creating a directory
  // below it fails whatever rights the test runs with.
  std::ofstream(root_ / "file") << "";
  auto blocked = make_xdg_autostart(environment({{"XDG_CONFIG_HOME", root_ / "file"}}), "/usr/bin/quenbry");
  const auto error = blocked->set_launch_at_login(true);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("cannot create"), std::string::npos) << *error;
  EXPECT_FALSE(blocked->launch_at_login().enabled);

  fs::create_directories(root_ / "build");
  // A CMakeCache.txt beside the executable marks a build tree, so build/quenbry counts as not
  // installed while bin/quenbry does.
  std::ofstream(root_ / "build/CMakeCache.txt") << "";
  const auto env = environment({{"XDG_CONFIG_HOME", root_ / "config"}});
  EXPECT_FALSE(make_xdg_autostart(env, (root_ / "build/quenbry").string())->launch_at_login().installed);
  EXPECT_TRUE(make_xdg_autostart(env, (root_ / "bin/quenbry").string())->launch_at_login().installed);
}

}  // namespace
}  // namespace quenbry
