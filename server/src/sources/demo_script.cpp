#include "sources/demo_script.h"

#include <optional>

#include "snapshot/quota_catalog.h"

namespace sorvane {
namespace {

using std::chrono::seconds;

struct Ramp {
  double from;
  double to;
  double at(double progress) const { return from + (to - from) * progress; }
};

// Seconds after the start of the cycle; none means no reset pending ("READY").
using ResetOffset = std::optional<long>;

constexpr long kMinute = 60;
constexpr long kHour = 60 * kMinute;
constexpr long kDay = 24 * kHour;

struct Scene {
  Ramp claude, claude_weekly;
  ResetOffset claude_reset, claude_weekly_reset;
  Ramp codex;
  ResetOffset codex_reset;
  std::optional<double> codex_credits;
  Ramp ag_claude, ag_gemini;
  ResetOffset ag_claude_reset, ag_gemini_reset;
  bool ag_online;
};

// Scene starts, in seconds after the cycle's start, for resets "soon".
constexpr long scene_start(int index) { return index * kDemoSceneLength.count(); }

constexpr ResetOffset kClaudeReset = 3 * kHour + 12 * kMinute;
constexpr ResetOffset kWeeklyReset = 4 * kDay + 6 * kHour;  // shown in the days form
constexpr ResetOffset kCodexReset = 2 * kHour + 41 * kMinute;
constexpr ResetOffset kAgClaudeReset = 1 * kHour + 38 * kMinute;
constexpr ResetOffset kAgGeminiReset = 4 * kHour + 5 * kMinute;

// clang-format off
constexpr std::array<Scene, kDemoSceneCount> kScenes{{
  // 0 steady: every orb normal, credits line hidden.
  {{18, 27}, {41, 42}, kClaudeReset, kWeeklyReset, {30, 36}, kCodexReset, std::nullopt,
   {22, 26}, {35, 40}, kAgClaudeReset, kAgGeminiReset, true},
  // 1 Claude under 10 % left; the credits line shows a count.
  {{91, 96}, {42, 43}, kClaudeReset, kWeeklyReset, {36, 42}, kCodexReset, 2.0,
   {26, 30}, {40, 45}, kAgClaudeReset, kAgGeminiReset, true},
  // 2 Claude exhausted, resetting in under 30 minutes; credits at 0.
  {{100, 100}, {43, 44}, scene_start(2) + 25 * kMinute, kWeeklyReset, {42, 48}, kCodexReset, 0.0,
   {30, 33}, {45, 50}, kAgClaudeReset, kAgGeminiReset, true},
  // 3 Claude's window has reset; Antigravity offline.
  {{0, 5}, {44, 45}, scene_start(3) + 5 * kHour, kWeeklyReset, {48, 55}, kCodexReset, std::nullopt,
   {33, 33}, {50, 50}, kAgClaudeReset, kAgGeminiReset, false},
  // 4 Antigravity back, its Gemini pool under 10 % left.
  {{5, 9}, {45, 45}, scene_start(3) + 5 * kHour, kWeeklyReset, {55, 60}, kCodexReset, std::nullopt,
   {33, 36}, {92, 97}, kAgClaudeReset, kAgGeminiReset, true},
  // 5 Gemini exhausted, resetting soon; Codex under 10 % left.
  {{9, 12}, {45, 46}, scene_start(3) + 5 * kHour, kWeeklyReset, {91, 97}, kCodexReset, std::nullopt,
   {36, 40}, {100, 100}, kAgClaudeReset, scene_start(5) + 18 * kMinute, true},
  // 6 Codex exhausted, resetting soon.
  {{12, 15}, {46, 46}, scene_start(3) + 5 * kHour, kWeeklyReset, {100, 100}, scene_start(6) + 12 * kMinute, std::nullopt,
   {40, 42}, {0, 8}, kAgClaudeReset, kAgGeminiReset, true},
  // 7 calm: Codex's window fresh with no reset pending (READY).
  {{15, 18}, {46, 41}, scene_start(3) + 5 * kHour, kWeeklyReset, {0, 0}, std::nullopt, std::nullopt,
   {42, 22}, {8, 35}, kAgClaudeReset, kAgGeminiReset, true},
}};
// clang-format on

std::optional<Instant> reset_at(ResetOffset offset, Instant cycle_start) {
  if (!offset) return std::nullopt;
  return cycle_start + seconds(*offset);
}

Quota demo_quota(Provider provider, std::string_view id, double used,
                 std::optional<Instant> resets) {
  const KnownQuota& known = *known_quota(provider, id);
  return {std::string(id), std::string(known.label), used, resets, known.window_minutes};
}

}  // namespace

DemoFrame demo_frame(std::chrono::milliseconds elapsed, Instant started) {
  using std::chrono::milliseconds;
  const milliseconds cycle = kDemoCycleLength;
  if (elapsed < milliseconds(0)) elapsed = milliseconds(0);
  const auto cycles_done = elapsed / cycle;
  const milliseconds into_cycle = elapsed % cycle;
  const auto index = static_cast<std::size_t>(into_cycle / milliseconds(kDemoSceneLength));
  const Scene& scene = kScenes[index];
  const double progress =
      static_cast<double>((into_cycle - milliseconds(kDemoSceneLength) * static_cast<long>(index)).count()) /
      static_cast<double>(milliseconds(kDemoSceneLength).count());
  const Instant cycle_start =
      started + std::chrono::duration_cast<seconds>(cycle) * static_cast<long>(cycles_done);

  // Claude two rings, Codex one, Antigravity its two pools.
  DemoFrame frame;
  frame.claude.quotas = {
      demo_quota(Provider::claude, "five_hour", scene.claude.at(progress),
                 reset_at(scene.claude_reset, cycle_start)),
      demo_quota(Provider::claude, "seven_day", scene.claude_weekly.at(progress),
                 reset_at(scene.claude_weekly_reset, cycle_start)),
  };
  frame.codex.quotas = {demo_quota(Provider::codex, "five_hour", scene.codex.at(progress),
                                   reset_at(scene.codex_reset, cycle_start))};
  frame.codex.reset_credits = scene.codex_credits;
  frame.antigravity.quotas = {
      demo_quota(Provider::antigravity, "gemini", scene.ag_gemini.at(progress),
                 reset_at(scene.ag_gemini_reset, cycle_start)),
      demo_quota(Provider::antigravity, "claude", scene.ag_claude.at(progress),
                 reset_at(scene.ag_claude_reset, cycle_start)),
  };
  frame.antigravity.ai_credits = 780;
  if (!scene.ag_online) frame.antigravity.available = false;
  return frame;
}

}  // namespace sorvane
