/*
 * Builds the surroundings the collectors read: login and session files in a temporary home, sample
 * answers, and a child process that plays the language server. A test writes the files, hands
 * FakeHome::env() to the server under test so that it looks there and not in the real home, and
 * follows the effect on the event stream with wait_for. Times in the sample data are mostly
 * computed from the current clock, so they do not expire as the tests age. The temporary folder
 * has to outlive whatever was started on it.
 */
#pragma once
// What the collector tests build a user's machine from: a home folder with the
// CLIs' files, their log lines and answers, and Antigravity's language server
// (the fake one, found by name as the real one is). Test code for the
// server_collectors target, which names the fake server's binary.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "sources/language_server_process.h"
#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace sorvane::testing {

using namespace std::chrono_literals;
using SystemClock = std::chrono::system_clock;

// UTC in whole seconds, as in 2025-06-01T12:00:00Z. That takes 20 characters and a terminator, so
// the buffer has room to spare.
inline std::string iso(SystemClock::time_point at) {
  const std::time_t seconds = SystemClock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

inline long long unix_seconds(SystemClock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Looks through /proc for a language server of the current user. The collectors find a real one
// just as they find the fake one, so a test that needs the fake alone has to ask this first.
inline bool real_antigravity_running() {
  return find_language_server("/proc", ::getuid()).has_value();
}

// Reads events until one satisfies `wanted`; the last snapshot seen otherwise.
inline nlohmann::json wait_for(EventStream& stream,
                               const std::function<bool(const nlohmann::json&)>& wanted,
                               std::chrono::milliseconds timeout = 5s) {
  // One deadline covers all the events together. The steady clock keeps it unaffected by changes
  // to the system time.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Stays null if no event arrives at all. Since the return value looks the same whether or not
  // `wanted` was met, callers must check it themselves.
  nlohmann::json last;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each read gets only the time that is left, so a stream of unwanted events cannot stretch the
    // wait.
    auto data = stream.next_data(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    if (!data) break;
    last = nlohmann::json::parse(*data);
    if (wanted(last)) return last;
  }
  return last;
}

// A user's folders, all inside one temporary folder.
struct FakeHome {
  TempDir dir;
  std::filesystem::path codex_home() const { return dir / ".codex"; }
  std::filesystem::path claude_dir() const { return dir / ".claude"; }
  // Sets each of the folder variables as well as HOME, so a value inherited from the developer's
  // own session cannot lead the server out of the temporary folder.
  Environment env() const {
    return {{"HOME", dir.path().string()},
            {"CODEX_HOME", codex_home().string()},
            {"CLAUDE_CONFIG_DIR", claude_dir().string()},
            {"XDG_STATE_HOME", (dir / "state").string()}};
  }
  // The folder follows the local date, not UTC, and the slashes in the format make three nested
  // levels. The date is taken anew at each call, so two calls on either side of midnight give
  // different paths.
  std::filesystem::path today_log() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y/%m/%d", &local);
    return codex_home() / "sessions" / day / "rollout-2025-06-01T08-00-00-0197.jsonl";
  }
  // expiresAt is in milliseconds, hence the factor of 1000. An `expires` in the past gives a login
  // that has already run out.
  void write_claude_login(const std::string& token, SystemClock::time_point expires) const {
    write_file(claude_dir() / ".credentials.json",
               nlohmann::json{{"claudeAiOauth",
                               {{"accessToken", token},
                                {"refreshToken", "refresh-must-stay-here"},
                                {"expiresAt", unix_seconds(expires) * 1000}}}}
                   .dump());
  }
};

// The weekly window (10080 minutes) stands under "primary" and the 5-hour one (300) under
// "secondary", so a reader has to go by window_minutes and not by the key. `pct` sets the 5-hour
// share; the weekly one is always 3 and resets a day later. The line feed ends the record, as a
// log with one JSON object per line needs.
inline std::string codex_line(double pct, SystemClock::time_point resets) {
  return nlohmann::json{{"timestamp", iso(SystemClock::now())},
                        {"type", "event_msg"},
                        {"payload",
                         {{"type", "token_count"},
                          {"rate_limits",
                           {{"primary",
                             {{"used_percent", 3},
                              {"window_minutes", 10080},
                              {"resets_at", unix_seconds(resets) + 86400}}},
                            {"secondary",
                             {{"used_percent", pct},
                              {"window_minutes", 300},
                              {"resets_at", unix_seconds(resets)}}}}}}}}
             .dump() +
         "\n";
}

// Besides the two main windows it holds one for a single model, a window that is null and disabled
// extra usage with null amounts, so the parser meets absent values too.
inline nlohmann::json claude_answer() {
  return {
      {"five_hour", {{"utilization", 37.0}, {"resets_at", iso(SystemClock::now() + 3h)}}},
      {"seven_day", {{"utilization", 81.5}, {"resets_at", iso(SystemClock::now() + 100h)}}},
      {"seven_day_opus", {{"utilization", 12.0}, {"resets_at", iso(SystemClock::now() + 100h)}}},
      {"seven_day_sonnet", nullptr},
      {"extra_usage",
       {{"is_enabled", false}, {"monthly_limit", nullptr}, {"used_credits", nullptr}}}};
}

class FakeLanguageServer {
 public:
  explicit FakeLanguageServer(const TempDir& dir, const nlohmann::json& answer)
      : answer_file_(dir / "user-status.json") {
    // Written before the process starts, because its path is handed over on the command line.
    write_file(answer_file_, answer.dump());
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{FAKE_LANGUAGE_SERVER, "--enable_lsp", "--csrf_token",
                                 "csrf-secret-1", "--app_data_dir", "antigravity", "--answer",
                                 answer_file_.string()},
        Environment{}, dir / "fake-ls.stderr");
    // The first line on standard output is the sign that the server is up. Going on without it
    // would let a test search for a process that is not ready.
    if (!process_->read_line(5s)) throw std::runtime_error("fake language server did not start");
  }
  // Destroys the child process object but leaves the answer file. A second call finds a null
  // pointer and does nothing.
  void stop() { process_.reset(); }

 private:
  std::filesystem::path answer_file_;
  std::unique_ptr<ChildProcess> process_;
};

// Far-off resets on purpose: the alarm that re-shows a window at its reset
// must cope with them (it once overflowed and spun).
inline nlohmann::json user_status() {
  // remainingFraction is what is left, so 0.75 means 25 % used and 0.2 means 80 %. The year 2999
  // does not fit a signed 64-bit count of nanoseconds since 1970, which ends in 2262. The raw
  // string needs its "json" delimiter because the label "Gemini 3 Pro (High)" contains a bracket
  // followed by a quote, which would end a plain one.
  return nlohmann::json::parse(R"json({"userStatus": {
    "planStatus": {"availablePromptCredits": 640},
    "cascadeModelConfigData": {"clientModelConfigs": [
      {"label": "Claude Sonnet 4.5", "quotaInfo": {"remainingFraction": 0.75, "resetTime": "2999-01-01T00:00:00Z"}},
      {"label": "Gemini 3 Pro (High)", "quotaInfo": {"remainingFraction": 0.2, "resetTime": "2999-01-02T00:00:00Z"}}
    ]}}})json");
}

}  // namespace sorvane::testing
