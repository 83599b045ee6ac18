#include <gtest/gtest.h>

#include "sources/antigravity_status.h"
#include "sources/language_server_process.h"

namespace sorvane {
namespace {

const Instant kNow = *parse_instant("2025-06-01T12:00:00Z");

TEST(LanguageServerArgs, OnlyAntigravitysServerWithAToken) {
  auto found = parse_language_server_args(
      {"/usr/share/antigravity/resources/app/extensions/antigravity/bin/language_server_linux_x64",
       "--enable_lsp", "--csrf_token", "0f1e-token", "--extension_server_port", "41234",
       "--app_data_dir", "antigravity"});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->csrf_token.reveal(), "0f1e-token");
  EXPECT_EQ(found->extension_server_port, 41234);

  auto equals_form = parse_language_server_args(
      {"/opt/x/language_server_linux_arm", "--app_data_dir=antigravity", "--csrf_token=t2"});
  ASSERT_TRUE(equals_form);
  EXPECT_EQ(equals_form->csrf_token.reveal(), "t2");
  EXPECT_FALSE(equals_form->extension_server_port);

  const std::vector<std::vector<std::string>> others = {
      {},
      {"/opt/windsurf/language_server_linux_x64", "--app_data_dir", "windsurf", "--csrf_token", "t"},
      {"/usr/bin/python3", "language_server", "--app_data_dir", "antigravity", "--csrf_token", "t"},
      {"/opt/antigravity/language_server_linux_x64", "--app_data_dir", "antigravity"},
      {"/opt/antigravity/language_server_linux_x64", "--csrf_token"},
  };
  for (const auto& argv : others) EXPECT_FALSE(parse_language_server_args(argv));
}

TEST(ProcNetTcp, ListeningSocketsWithTheirInodes) {
  const char* table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:A0F2 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 424242 1 0 100 0 0 10 0\n"
      "   1: 0100007F:1F40 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 515151 1 0 20 4 30 10 -1\n"
      "   2: 00000000000000000000000001000000:0050 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000 0 0 777 1\n";
  const auto listeners = parse_proc_net_tcp(table);
  ASSERT_EQ(listeners.size(), 2u);
  EXPECT_EQ(listeners[0].port, 0xA0F2);
  EXPECT_EQ(listeners[0].inode, 424242u);
  EXPECT_EQ(listeners[1].port, 80);
  EXPECT_TRUE(parse_proc_net_tcp("").empty());
}

nlohmann::json status_with(nlohmann::json configs) {
  return {{"userStatus",
           {{"planStatus", {{"availablePromptCredits", 500}}},
            {"cascadeModelConfigData", {{"clientModelConfigs", configs}}}}}};
}

TEST(AntigravityStatus, OneQuotaPerPoolEachAtItsMostUsedModel) {
  const auto answer = status_with(nlohmann::json::parse(R"json([
    {"label": "Gemini 3 Pro (High)", "quotaInfo": {"remainingFraction": 0.6, "resetTime": "2025-06-01T15:00:00Z"}},
    {"label": "Gemini 3 Flash", "quotaInfo": {"remainingFraction": 0.9, "resetTime": "2025-06-01T16:00:00Z"}},
    {"label": "Claude Sonnet 4.5", "quotaInfo": {"remainingFraction": 0.25, "resetTime": "2025-06-01T13:00:00Z"}},
    {"label": "GPT-OSS 120B (Medium)", "quotaInfo": {"remainingFraction": 0.5}},
    {"label": "Claude Opus 4.5 (Thinking)", "quotaInfo": {"resetTime": "2025-06-01T12:30:00Z"}},
    {"label": "Image model", "quotaInfo": {"remainingFraction": 1}},
    {"label": "No quota at all"}
  ])json"));
  const auto usage = antigravity_usage(answer, kNow);
  ASSERT_TRUE(usage);
  ASSERT_EQ(usage->quotas.size(), 2u);
  const Quota& gemini = usage->quotas[0];
  EXPECT_EQ(gemini.id, "gemini");
  EXPECT_EQ(gemini.label, "Gemini");
  EXPECT_DOUBLE_EQ(gemini.used_pct, 40);
  EXPECT_EQ(gemini.resets_at, *parse_instant("2025-06-01T15:00:00Z"));
  EXPECT_FALSE(gemini.window_minutes);
  // A quota without a remaining fraction has none left (protobuf leaves zeros out).
  const Quota& claude = usage->quotas[1];
  EXPECT_EQ(claude.id, "claude");
  EXPECT_EQ(claude.label, "Claude");
  EXPECT_EQ(claude.used_pct, 100);
  EXPECT_EQ(claude.resets_at, *parse_instant("2025-06-01T12:30:00Z"));
  EXPECT_EQ(usage->available, true);
  EXPECT_EQ(usage->ai_credits, 500);
  EXPECT_EQ(usage->extra_rate_windows.size(), 6u);

  // The old fields keep their crossing for peers: plain = the Claude pool, _secondary = Gemini.
  const auto record = record_json(Provider::antigravity, *usage);
  EXPECT_EQ(record["rate_limit_pct"], 100);
  EXPECT_EQ(record["resetsAt"], "2025-06-01T12:30:00Z");
  EXPECT_EQ(record["rate_limit_pct_secondary"], 40);
  EXPECT_EQ(record["resetsAt_secondary"], "2025-06-01T15:00:00Z");
}

TEST(AntigravityStatus, PastResetsAndUnusableAnswers) {
  const auto answer = status_with(nlohmann::json::parse(R"json([
    {"label": "Claude Sonnet 4.5", "quotaInfo": {"remainingFraction": 0.1, "resetTime": "2025-06-01T11:00:00Z"}}
  ])json"));
  const auto usage = antigravity_usage(answer, kNow);
  ASSERT_TRUE(usage);
  ASSERT_EQ(usage->quotas.size(), 1u);  // no Gemini rows: no Gemini pool
  EXPECT_EQ(usage->quotas[0].id, "claude");
  EXPECT_EQ(usage->quotas[0].used_pct, 0);
  EXPECT_FALSE(usage->quotas[0].resets_at);
  EXPECT_EQ(record_json(Provider::antigravity, *usage)["rate_limit_pct_secondary"], 0);

  for (const char* text : {"{}", "[]", R"({"userStatus": 5})", R"({"userStatus": {"cascadeModelConfigData": {}}})",
                           R"({"userStatus": {"cascadeModelConfigData": {"clientModelConfigs": [{"label": "x"}]}}})"})
    EXPECT_FALSE(antigravity_usage(nlohmann::json::parse(text), kNow)) << text;
}

}  // namespace
}  // namespace sorvane
