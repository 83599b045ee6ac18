/*
 * Feeds hand-written JSON to the parsers of two commands and checks both what they read from a
 * valid request and what they refuse. Most refusal cases start from a valid object and replace a
 * single key, so that key alone can explain the refusal. A label travels with each refusal case
 * and is printed if the parser wrongly accepts it.
 */
#include "desktop/desktop_requests.h"

#include <gtest/gtest.h>

namespace quenbry {
namespace {

using nlohmann::json;

// A braced list of string-keyed pairs becomes a JSON object, while "providers" holds whole objects
// and so becomes an array.
const json kStatus = {
    {"level", "low"},
    {"title", "Quenbry\nClaude: 8 % left"},
    {"providers", {{{"provider", "claude"}, {"line", "Claude: 8 % left"}}, {{"provider", "codex"}, {"line", "Codex: 50 % left"}}}},
};

// The qualified call reaches the library's parser: lookup in quenbry finds its direct member
// before this wrapper in the unnamed namespace. Tests call the plain name and get the wrapper.
auto parse_status_update(const json& args) {
  return quenbry::parse_status_update(CommandArgs("status:update", args));
}
auto parse_alert(const json& args) { return quenbry::parse_alert(CommandArgs("alert:notify", args)); }

// Takes the base by value, so the shared constant stays as it is for the next case. An existing
// key is replaced, a new one added.
json with(json base, const std::string& key, json value) {
  base[key] = std::move(value);
  return base;
}

TEST(StatusUpdate, ReadsLevelTitleAndLines) {
  auto parsed = parse_status_update(kStatus);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& view = parsed.value();
  EXPECT_EQ(view.level, StatusLevel::kLow);
  EXPECT_EQ(view.title, "Quenbry\nClaude: 8 % left");
  ASSERT_EQ(view.providers.size(), 2u);
  // Codex stands second in the request, so index 1 also pins that the order is kept.
  EXPECT_EQ(view.providers[1].provider, "codex");
  EXPECT_EQ(status_icon_name(view.level), "quenbry-status-low");
}

TEST(StatusUpdate, RefusesWhatItCannotShow) {
  const std::pair<const char*, json> cases[] = {
      {"not an object", json::array()},
      {"unknown level", with(kStatus, "level", "purple")},
      {"level not a string", with(kStatus, "level", 2)},
      {"missing title", json{{"level", "good"}, {"providers", json::array()}}},
      {"title too long", with(kStatus, "title", std::string(2000, 'x'))},
      {"unknown provider", with(kStatus, "providers", {{{"provider", "gemini"}, {"line", "x"}}})},
      {"a provider twice", with(kStatus, "providers", {{{"provider", "codex"}, {"line", "a"}}, {{"provider", "codex"}, {"line", "b"}}})},
      {"too many lines", with(kStatus, "providers", json::array({json::object(), json::object(), json::object(), json::object()}))},
      {"line not a string", with(kStatus, "providers", {{{"provider", "codex"}, {"line", 5}}})},
  };
  for (const auto& [what, args] : cases) EXPECT_FALSE(parse_status_update(args).ok()) << what;
}

TEST(StatusUpdate, ControlCharactersBecomeSpacesButTheTitleKeepsItsLines) {
  // Tab and escape each turn into one space, and the rest of the escape sequence stays as plain
  // text: "B\x1b[31m" gives "B [31m". A newline survives in the title but not in a provider's
  // line.
  auto view = parse_status_update(with(with(kStatus, "title", "Quenbry\nA\tB\x1b[31m"), "providers",
                                       {{{"provider", "claude"}, {"line", "x\ny"}}}))
                  .value();
  EXPECT_EQ(view.title, "Quenbry\nA B [31m");
  EXPECT_EQ(view.providers[0].line, "x y");
}

TEST(Alert, ReadsTheAlertAndHowToTell) {
  const json args = {{"id", "claude:session"}, {"title", "Claude · 5-hour: 8 % left, resets in 42 min"},
                     {"body", "Below your alert limit of 20 %."}, {"desktop", false}, {"sound", true}};
  auto alert = parse_alert(args).value();
  EXPECT_EQ(alert.id, "claude:session");
  EXPECT_EQ(alert.title, "Claude · 5-hour: 8 % left, resets in 42 min");
  EXPECT_FALSE(alert.desktop);
  EXPECT_TRUE(alert.sound);

  // Both flags are left out here, and the defaults are the opposite of the values sent above, so a
  // parser that ignored the keys would fail one of the two halves. An empty body is accepted.
  auto defaults = parse_alert({{"id", "codex:session"}, {"title", "t"}, {"body", ""}}).value();
  EXPECT_TRUE(defaults.desktop);
  EXPECT_FALSE(defaults.sound);
}

TEST(Alert, RefusesMalformedRequests) {
  const json good = {{"id", "codex:session"}, {"title", "t"}, {"body", "b"}};
  const std::pair<const char*, json> cases[] = {
      {"not an object", "alert"},
      {"empty id", with(good, "id", "")},
      {"id with a path", with(good, "id", "../x")},
      {"id too long", with(good, "id", std::string(100, 'a'))},
      {"title missing", json{{"id", "a"}, {"body", "b"}}},
      {"title too long", with(good, "title", std::string(300, 'x'))},
      {"sound not a boolean", with(good, "sound", "yes")},
  };
  for (const auto& [what, args] : cases) EXPECT_FALSE(parse_alert(args).ok()) << what;
}

}  // namespace
}  // namespace quenbry
