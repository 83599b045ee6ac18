#include <gtest/gtest.h>

#include <cmath>

#include "core/time_text.h"
#include "snapshot/snapshot_file.h"
#include "snapshot/snapshot_model.h"
#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

using nlohmann::json;
using std::chrono::seconds;

const Instant kNoon = *parse_instant("2025-06-01T12:00:00Z");

TEST(Instants, IsoTextWithAZoneBothWays) {
  EXPECT_EQ(format_instant(kNoon), "2025-06-01T12:00:00Z");
  EXPECT_EQ(parse_instant("2025-06-01T14:00:00+02:00"), kNoon);
  EXPECT_EQ(parse_instant("2025-06-01T12:00:00.943648+00:00"), kNoon);
  EXPECT_EQ(parse_instant("2025-06-01T12:00:00"), std::nullopt);  // no zone: ambiguous
  EXPECT_EQ(parse_instant("soon"), std::nullopt);
  EXPECT_EQ(parse_instant(""), std::nullopt);
  // Garbage figures from a log stay inside the calendar instead of overflowing.
  EXPECT_EQ(format_instant(instant_from_unix(1e30)), "9999-12-31T23:59:59Z");
  EXPECT_EQ(format_instant(instant_from_unix(-5)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_instant(instant_from_unix(std::nan(""))), "1970-01-01T00:00:00Z");
}

TEST(Records, CarryEveryFieldThePagesRead) {
  ProviderUsage usage;
  usage.primary = {42.5, kNoon};
  usage.secondary = {7, kNoon + seconds(3600)};
  const json claude = record_json(Provider::claude, usage);
  EXPECT_EQ(claude["provider"], "Claude");
  EXPECT_EQ(claude["rate_limit_pct"], 42.5);
  EXPECT_EQ(claude["resetsAt"], "2025-06-01T12:00:00Z");
  EXPECT_EQ(claude["rate_limit_pct_secondary"], 7);
  EXPECT_EQ(claude["resetsAt_secondary"], "2025-06-01T13:00:00Z");
  EXPECT_FALSE(claude.contains("reset_credits"));

  const json codex = record_json(Provider::codex, ProviderUsage{});
  EXPECT_TRUE(codex["reset_credits"].is_null());
  EXPECT_EQ(codex["resetsAt"], "");
  EXPECT_FALSE(codex.contains("rate_limit_pct_secondary"));

  ProviderUsage offline;
  offline.available = false;
  const json antigravity = record_json(Provider::antigravity, offline);
  EXPECT_EQ(antigravity["available"], false);
  EXPECT_TRUE(antigravity["extraRateWindows"].is_array());
  EXPECT_FALSE(record_json(Provider::antigravity, ProviderUsage{}).contains("available"));
}

TEST(Records, DefaultSnapshotIsThePagesInitialOne) {
  const json snapshot = default_snapshot();
  EXPECT_EQ(snapshot["antigravity"]["ai_credits"], 780);
  EXPECT_EQ(snapshot["claude"]["status"], "NORMAL");
  for (const char* key : {"claude", "codex", "antigravity"}) {
    EXPECT_EQ(snapshot[key]["rate_limit_pct"], 0) << key;
    EXPECT_EQ(snapshot[key]["resetsAt"], "") << key;
  }
}

TEST(Records, AWindowPastItsResetHasBeenReset) {
  const QuotaWindow used{80, kNoon};
  EXPECT_EQ(settle(used, kNoon - seconds(1)).used_pct, 80);
  const QuotaWindow reset = settle(used, kNoon);
  EXPECT_EQ(reset.used_pct, 0);
  EXPECT_FALSE(reset.resets_at);
  EXPECT_EQ(settle(QuotaWindow{55, std::nullopt}, kNoon).used_pct, 55);
}

TEST(SnapshotFile, AcceptsASnapshotOrTheThreeRecords) {
  const char* as_object = R"({
    "claude": {"rate_limit_pct": 10, "rate_limit_pct_secondary": 20, "resetsAt": "2025-06-01T12:00:00Z"},
    "codex": {"rate_limit_pct": 30, "reset_credits": 0},
    "antigravity": {"rate_limit_pct": 40, "rate_limit_pct_secondary": 50, "available": false, "x": 1}
  })";
  const char* as_list = R"([
    {"provider": "Claude", "rate_limit_pct": 10, "rate_limit_pct_secondary": 20, "resetsAt": "2025-06-01T12:00:00Z"},
    {"provider": "codex", "rate_limit_pct": 30, "reset_credits": 0},
    {"provider": "Antigravity", "rate_limit_pct": 40, "rate_limit_pct_secondary": 50, "available": false, "x": 1}
  ])";
  for (const char* text : {as_object, as_list}) {
    auto parsed = parse_snapshot_file(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const json& snapshot = parsed.value();
    EXPECT_EQ(snapshot["claude"]["resetsAt"], "2025-06-01T12:00:00Z");
    EXPECT_EQ(snapshot["claude"]["resetsAt_secondary"], "");  // completed
    EXPECT_EQ(snapshot["claude"]["provider"], "Claude");
    EXPECT_EQ(snapshot["codex"]["reset_credits"], 0);
    EXPECT_EQ(snapshot["antigravity"]["available"], false);
    EXPECT_EQ(snapshot["antigravity"]["x"], 1);  // extra fields pass through
  }
}

TEST(SnapshotFile, SaysWhyAFileCannotBeUsed) {
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not valid JSON"},
      {"42", "not a JSON object or list"},
      {R"({"claude": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1},
           "codex": {"rate_limit_pct": 1}})",
       "no \"antigravity\" record"},
      {R"({"claude": {"rate_limit_pct": "1", "rate_limit_pct_secondary": 1},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.rate_limit_pct\" is not a number"},
      {R"({"claude": {"rate_limit_pct": 1},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.rate_limit_pct_secondary\" is not a number"},
      {R"({"claude": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1, "resetsAt": 5},
           "codex": {"rate_limit_pct": 1},
           "antigravity": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1}})",
       "\"claude.resetsAt\" is not text"},
      {R"([{"provider": "Gemini", "rate_limit_pct": 1}])", "a record without a known \"provider\""},
  };
  for (const auto& [text, reason] : cases) {
    auto parsed = parse_snapshot_file(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), reason);
  }
}

TEST(SnapshotModel, RecordsReplacedTogetherMakeOneAnnouncement) {
  SnapshotModel model([] { return kNoon; });
  std::vector<std::string> heard;
  model.set_listener([&](const std::string& text) { heard.push_back(text); });
  ProviderUsage usage;
  usage.primary.used_pct = 12;
  model.publish(Provider::claude, record_json(Provider::claude, usage), kNoon);
  model.publish(Provider::codex, record_json(Provider::codex, usage), kNoon);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_EQ(heard.size(), 1u);
  const json announced = json::parse(heard[0]);
  EXPECT_EQ(announced["claude"]["rate_limit_pct"], 12);
  EXPECT_EQ(announced["codex"]["rate_limit_pct"], 12);
  EXPECT_EQ(announced["antigravity"]["rate_limit_pct"], 0);

  // The same values again are no change, so no event.
  model.publish(Provider::claude, record_json(Provider::claude, usage), kNoon);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(model.current_json(), heard[0]);
}

}  // namespace
}  // namespace sorvane
