// Input from files and peers the service does not control: every parser takes
// a table of hostile texts and must answer (a value or a refusal), never throw,
// crash or hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/file_read.h"
#include "core/json_text.h"
#include "core/log_text.h"
#include "snapshot/share_range.h"
#include "snapshot/snapshot_file.h"
#include "sources/antigravity_status.h"
#include "sources/claude_credentials.h"
#include "sources/claude_usage.h"
#include "sources/codex_logs.h"
#include "sources/codex_rate_limits.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using nlohmann::json;

// Hands wrongly typed, oversized or deeply nested input to the parsers and file readers and pins
// down each answer: a refusal, an absent value, or a result with the bad parts clamped or left
// out. The depth limit comes first, and later tests bury the same 60,000 arrays in snapshot files,
// log lines, status answers and logins. After them come the reader of files, which must not block
// or read without end, and the escaping of log text.
const Instant kNow = *parse_instant("2025-06-01T12:00:00Z");

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonDepth, DeepNestingIsRefusedBeforeItBecomesADocument) {
  EXPECT_EQ(json_nesting_depth(R"({"a": [1, {"b": "[[[["}]})", 64), 3);  // brackets in texts do not count
  // The escaped quote does not end the text, so the two brackets after it are still text: the
  // outer array and the empty one make 2.
  EXPECT_EQ(json_nesting_depth(R"(["\"[[", []])", 64), 2);
  // The limit is inclusive: a document at exactly kMaxJsonDepth parses, and one level more is
  // discarded.
  EXPECT_TRUE(parse_json(nested_arrays(kMaxJsonDepth)).is_array());
  EXPECT_TRUE(parse_json(nested_arrays(kMaxJsonDepth + 1)).is_discarded());
  EXPECT_TRUE(parse_json(nested_arrays(60000)).is_discarded());
}

TEST(SnapshotFile, HostileFilesAreRefusedWithAReason) {
  // A provider may be of the wrong type, or the record not an object at all; both give the same
  // reason. The deep texts have their own, so depth is reported as such.
  const std::pair<std::string, std::string> cases[] = {
      {R"([{"provider": 5, "rate_limit_pct": 1}])", "a record without a known \"provider\""},
      {R"([{"provider": null, "rate_limit_pct": 1}])", "a record without a known \"provider\""},
      {R"([{"provider": ["claude"]}])", "a record without a known \"provider\""},
      {R"([5, null])", "a record without a known \"provider\""},
      {R"({"claude": )" + nested_arrays(60000) + "}", "nested deeper than 64 levels"},
      {"[" + nested_arrays(60000) + "]", "nested deeper than 64 levels"},
  };
  for (const auto& [text, reason] : cases) {
    auto parsed = parse_snapshot_file(text);
    ASSERT_FALSE(parsed.ok()) << text.substr(0, 80);
    EXPECT_EQ(parsed.error(), reason);
  }
}

// Three shares lie outside the range: -50 becomes 0, while 1e308 and 1e307 become 100. The text
// n/a adds no note, nor do 0 and 100, which are the allowed ends. The round trip through text at
// the end matters because the JSON library writes a number that is not finite as null.
TEST(SnapshotFile, SharesOutsideTheirRangeAreClampedAndNoted) {
  const char* text = R"({
    "claude": {"rate_limit_pct": -50, "rate_limit_pct_secondary": 1e308},
    "codex": {"rate_limit_pct": 1e307, "rate_limit_pct_secondary": "n/a"},
    "antigravity": {"rate_limit_pct": 100, "rate_limit_pct_secondary": 0}})";
  std::vector<std::string> notes;
  auto parsed = parse_snapshot_file(text, &notes);
  ASSERT_TRUE(parsed.ok());
  const json& snapshot = parsed.value();
  EXPECT_EQ(snapshot["claude"]["rate_limit_pct"], 0);
  EXPECT_EQ(snapshot["claude"]["rate_limit_pct_secondary"], 100);
  EXPECT_EQ(snapshot["codex"]["rate_limit_pct"], 100);
  EXPECT_EQ(snapshot["antigravity"]["rate_limit_pct"], 100);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "\"claude.rate_limit_pct\" outside 0..100, shown as 0.0");
  // What the pages receive never holds a null where a share belongs.
  for (const char* key : {"claude", "codex", "antigravity"})
    EXPECT_TRUE(json::parse(snapshot.dump())[key]["rate_limit_pct"].is_number()) << key;
}

TEST(Shares, CollectorFiguresAreClampedAndRecordsNeverCarryNull) {
  ProviderUsage usage;
  usage.quotas = {{"five_hour", "5-hour", 1e307, std::nullopt, 300},
                  {"seven_day", "Weekly", -3, std::nullopt, 10080}};
  // True says that something was changed, so the second call on the same figures gives false.
  EXPECT_TRUE(clamp_shares(usage));
  EXPECT_EQ(usage.quotas[0].used_pct, 100);
  EXPECT_EQ(usage.quotas[1].used_pct, 0);
  EXPECT_FALSE(clamp_shares(usage));

  ProviderUsage raw;
  raw.quotas = {{"five_hour", "5-hour", 1e307, std::nullopt, 300}};
  // raw was not clamped beforehand: record_json has to do it, both for the main share and in the
  // list of quotas.
  const json record = record_json(Provider::claude, raw);
  EXPECT_EQ(record["rate_limit_pct"], 100);
  EXPECT_EQ(record["quotas"][0]["used_pct"], 100);
}

TEST(CodexLine, HostileLinesAreNotReadings) {
  // In the first three lines the word token_count is present but payload.type is not that text, so
  // a search for the word is not enough. The rest have the right type but no usable share, or nest
  // too deep.
  const std::string lines[] = {
      R"({"payload":{"type":5,"note":"token_count"}})",
      R"({"payload":{"type":null,"note":"token_count"}})",
      R"({"payload":{"type":["token_count"]}})",
      R"({"payload":{"type":"token_count","rate_limits":{"primary":5,"secondary":[]}}})",
      R"({"timestamp":5,"payload":{"type":"token_count","rate_limits":{"primary_used_percent":"x"}}})",
      R"({"payload":{"type":"token_count","rate_limits":{"named":{"used_percent":"x"},"credits":{"used_percent":5}}}})",
      R"({"payload":{"type":"token_count","rate_limits":)" + nested_arrays(60000) + "}}",
  };
  for (const auto& line : lines) EXPECT_FALSE(parse_codex_line(line)) << line.substr(0, 80);
}

// A remaining fraction of 0.25 is 75 % used, and 1e308 is held to 0 % used. Bad credits, labels,
// aliases and reset times cost only themselves: all four models stay in the extra windows, a label
// that is no text as an empty one.
TEST(AntigravityStatus, HostileFieldsDoNotStopTheReading) {
  const auto answer = json::parse(R"json({"userStatus": {
    "planStatus": {"availablePromptCredits": "many"},
    "cascadeModelConfigData": {"clientModelConfigs": [
      {"label": 5, "quotaInfo": {"remainingFraction": 0.5}},
      {"label": null, "modelOrAlias": {"model": [1]}, "quotaInfo": {"remainingFraction": "x"}},
      {"label": "Claude", "modelOrAlias": 7, "quotaInfo": {"remainingFraction": 0.25, "resetTime": [1]}},
      {"label": "Gemini", "quotaInfo": {"remainingFraction": 1e308, "resetTime": 1e308}}
    ]}}})json");
  const auto usage = antigravity_usage(answer, kNow);
  ASSERT_TRUE(usage);
  ASSERT_EQ(usage->quotas.size(), 2u);
  EXPECT_EQ(usage->quotas[0].used_pct, 0);   // gemini
  EXPECT_EQ(usage->quotas[1].used_pct, 75);  // claude
  EXPECT_EQ(usage->extra_rate_windows.size(), 4u);
  EXPECT_EQ(usage->extra_rate_windows[0]["label"], "");
  EXPECT_TRUE(parse_json("{\"userStatus\": " + nested_arrays(60000) + "}").is_discarded());
}

// A bucket counts when it is an object with a numeric utilization; a quoted 37 or a null does not.
// For extra usage the switch must be a real true, not the text, and the limit a number.
TEST(ClaudeAnswers, HostileAnswersAreNotFigures) {
  for (const std::string text :
       {R"({"five_hour": 5, "seven_day": []})", R"({"five_hour": {"utilization": "37"}})",
        R"({"five_hour": {"utilization": null}})",
        R"({"extra_usage": {"is_enabled": "true", "utilization": 5}})",
        R"({"extra_usage": {"is_enabled": true, "used_credits": 5, "monthly_limit": "100"}})"})
    EXPECT_FALSE(parse_claude_usage(parse_ordered_json(text))) << text;
  EXPECT_FALSE(
      parse_claude_usage(parse_ordered_json(R"({"five_hour": )" + nested_arrays(60000) + "}")));
  // Odd but well-formed: the figure is taken, the text of a reset that is not one is not.
  const auto odd = parse_claude_usage(
      parse_ordered_json(R"({"five_hour": {"utilization": 1e307, "resets_at": 5}})"));
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->quotas.at(0).resets_at);
  // Many buckets are cut short rather than carried into every event.
  std::string many = "{";
  // The hundred other buckets come before five_hour in the text, so cutting after the first
  // entries would lose it. It has to be kept and put first.
  for (int i = 0; i < 100; ++i) many += "\"b" + std::to_string(i) + "\": {\"utilization\": 1},";
  many += "\"five_hour\": {\"utilization\": 2}}";
  const auto cut = parse_claude_usage(parse_ordered_json(many));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->quotas.size(), kMaxQuotas);
  EXPECT_EQ(cut->quotas[0].id, "five_hour");
  for (const std::string& text : std::vector<std::string>{R"({"claudeAiOauth": {"accessToken": 5}})",
                                                          R"({"claudeAiOauth": []})",
                                                          R"({"claudeAiOauth": )" + nested_arrays(60000) + "}"}) {
    const auto parsed = parse_claude_credentials(text, kNow);
    EXPECT_TRUE(std::holds_alternative<CredentialProblem>(parsed)) << text.substr(0, 80);
  }
  // An expiry that cannot be read still leaves a token, only without an expiry, while a token that
  // is not text, as in the cases above, is a problem.
  const auto undated = parse_claude_credentials(R"({"claudeAiOauth": {"accessToken": "t", "expiresAt": "soon"}})", kNow);
  ASSERT_TRUE(std::holds_alternative<ClaudeToken>(undated));
  EXPECT_FALSE(std::get<ClaudeToken>(undated).expires_at);
}

// make puts something unreadable at a path, or nothing, and kind is the refusal expected. name
// doubles as the file name, which the login checks at the end of the test rely on: they use
// directory and fifo again.
struct FileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  FileReadError::Kind kind;
};

TEST(FileRead, OnlyRegularFilesWithinTheBoundAreRead) {
  testing::TempDir dir;
  // Opening a FIFO with no writer can block, and /dev/zero, reached here through a link, never
  // ends, so the kind of file has to be settled before its content is read.
  const FileCase cases[] = {
      {"missing", [](const auto&) {}, FileReadError::Kind::missing},
      {"directory", [](const auto& p) { std::filesystem::create_directory(p); }, FileReadError::Kind::not_regular},
      {"fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, FileReadError::Kind::not_regular},
      {"endless device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       FileReadError::Kind::not_regular},
      {"too large", [](const auto& p) { testing::write_file(p, std::string(2000, 'x')); },
       FileReadError::Kind::too_large},
  };
  for (const auto& c : cases) {
    const auto path = dir / c.name;
    c.make(path);
    auto read = read_regular_file(path, 1000);
    ASSERT_TRUE(std::holds_alternative<FileReadError>(read)) << c.name;
    EXPECT_EQ(std::get<FileReadError>(read).kind, c.kind) << c.name;
  }
  testing::write_file(dir / "fine", "{}");
  EXPECT_EQ(std::get<std::string>(read_regular_file(dir / "fine", 1000)), "{}");

  // The login reader uses it: a directory or a FIFO is an unreadable login, not a crash or a hang.
  EXPECT_EQ(std::get<CredentialProblem>(read_claude_credentials(dir / "directory", kNow)),
            CredentialProblem::unreadable);
  EXPECT_EQ(std::get<CredentialProblem>(read_claude_credentials(dir / "fifo", kNow)),
            CredentialProblem::unreadable);
}

TEST(CodexLogs, AReadingBehindAHugeLineIsFoundInBoundedMemory) {
  testing::TempDir dir;
  const std::string reading =
      R"({"timestamp":"2025-06-01T11:00:00Z","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":64,"window_minutes":300}}}})";
  const auto file = dir / "rollout-a.jsonl";
  {
    std::ofstream out(file, std::ios::binary);
    // The only reading comes first, with 20 MB and an unfinished line after it, so a search from
    // the end has to get past both. The last line stops inside token_co and has no newline.
    out << reading << "\n";
    // A tool output of 20 MB on one line, and a partial line being written.
    const std::string block(1024 * 1024, 'x');
    out << R"({"type":"response_item","payload":{"text":")";
    for (int i = 0; i < 20; ++i) out << block;
    out << "\"}}\n" << R"({"type":"event_msg","payload":{"type":"token_co)";
  }
  const auto found = last_reading_in(file);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->windows[0].used_pct, 64);
}

TEST(LogText, ControlCharactersBecomeVisibleEscapes) {
  EXPECT_EQ(single_line("plain text"), "plain text");
  EXPECT_EQ(single_line("a\nb\r\tc"), "a\\nb\\r\\tc");
  // The length 6 is given because the text ends in a NUL byte, where a plain C string would stop;
  // that byte has to come out as an escape too.
  EXPECT_EQ(single_line(std::string("\x1b[2J\x7f\0", 6)), "\\x1b[2J\\x7f\\x00");
  EXPECT_EQ(single_line("Grüße"), "Grüße");
}

}  // namespace
}  // namespace sorvane
