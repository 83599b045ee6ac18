// The kinds table and the texts of "On this machine".
#include "sources/source_kinds.h"

#include <gtest/gtest.h>

#include <set>

#include "core/time_text.h"
#include "sources/source_report.h"

namespace sorvane {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(SourceKinds, EveryKindIsComplete) {
  std::set<std::string_view> names, labels;
  // The kinds are listed by hand, so a new one has to be added here and both counts below raised.
  for (const SourceKind kind : {SourceKind::demo, SourceKind::file, SourceKind::codex,
                                SourceKind::claude, SourceKind::antigravity}) {
    const SourceKindInfo& row = kind_info(kind);
    // Catches a table whose rows are out of step with the enum.
    EXPECT_EQ(row.kind, kind);
    EXPECT_FALSE(row.name.empty());
    EXPECT_FALSE(row.label.empty()) << row.name;
    EXPECT_TRUE(row.place && row.make && row.probe) << row.name;
    EXPECT_LE(row.min_poll, row.default_poll) << row.name;
    // Compares addresses: a lookup by name must lead to the same row, not an equal one.
    EXPECT_EQ(kind_named(row.name), &row);
    names.insert(row.name);
    labels.insert(row.label);
  }
  // The sets drop duplicates, so a full count proves that no two kinds share a name or a label.
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(labels.size(), 5u);
  // Names are matched by exact case, and an unknown one gives null.
  EXPECT_EQ(kind_named("Claude"), nullptr);
}

TEST(SourceReport, HomeIsShownAsATilde) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  // The home has to match as a whole path component, with or without its trailing slash, and a
  // path that climbs out of it with ".." keeps its full form.
  const Case cases[] = {
      {"/home/ada/.codex/sessions", "/home/ada", "~/.codex/sessions"},
      {"/home/ada/.claude/.credentials.json", "/home/ada/", "~/.claude/.credentials.json"},
      {"/home/ada", "/home/ada", "~"},
      {"/home/ada/../bob/x", "/home/ada", "/home/ada/../bob/x"},  // outside, as given
      {"/home/adam/x", "/home/ada", "/home/adam/x"},              // a longer name is not the home
      {"/etc/usage.json", "/home/ada", "/etc/usage.json"},
      {"/srv/x", "/", "/srv/x"},  // a home of "/" would make every path look like it
      {"/srv/x", "", "/srv/x"},
      {"", "/home/ada", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(home_relative(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

TEST(SourceReport, AgesInWordsAPersonReads) {
  const Instant now = *parse_instant("2025-06-01T12:00:00Z");
  // A time in the future reads as "just now". Hours continue up to 47, and days begin at 48 hours,
  // so "1 day ago" does not occur in these cases.
  const std::pair<seconds, const char*> cases[] = {
      {seconds(-30), "just now"}, {seconds(0), "just now"},    {seconds(59), "just now"},
      {minutes(1), "1 min ago"},  {minutes(59), "59 min ago"}, {hours(1), "1 h ago"},
      {hours(47), "47 h ago"},    {hours(48), "2 days ago"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(age_text(now - age, now), text) << age.count();
}

TEST(SourceReport, OneEntryPerProviderWithItsFields) {
  // The whole text is compared, so key order matters: keys come out alphabetically, not in the
  // order of the fields given here. An unconfigured provider still gets an entry, with ok false
  // and an empty place.
  const std::string text = sources_json({{Provider::claude,
                                          "Sign-in file",
                                          "~/.claude/.credentials.json",
                                          {"Usage service answered 2 min ago", true}},
                                         unconfigured_report(Provider::codex)});
  EXPECT_EQ(
      text,
      R"({"sources":[{"ok":true,"provider":"claude","source":"Sign-in file",)"
      R"("state":"Usage service answered 2 min ago","where":"~/.claude/.credentials.json"},)"
      R"({"ok":false,"provider":"codex","source":"No source","state":"Not configured","where":""}]})");
}

}  // namespace
}  // namespace sorvane
