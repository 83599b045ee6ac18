/*
 * Holds one table row per source kind and answers questions about a source by looking up its row.
 * The row's function pointers lead to the small functions above the table: place says where the
 * source reads, make builds it, and probe looks for its data without building it. The lookups
 * below the table combine a row with the configured values to give the poll period, the providers
 * fed and the stale age. Rows are found by using the enum value as an index, so their order has to
 * match SourceKind.
 */
#include "sources/source_kinds.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/file_read.h"
#include "snapshot/snapshot_file.h"
#include "sources/antigravity_source.h"
#include "sources/claude_credentials.h"
#include "sources/claude_source.h"
#include "sources/codex_logs.h"
#include "sources/codex_source.h"
#include "sources/demo_source.h"
#include "sources/file_source.h"
#include "sources/language_server_process.h"

namespace sorvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kPollsBeforeStale = 3;

std::filesystem::path no_place(const SourceConfig&, const UserEnvironment&) { return {}; }

std::filesystem::path file_place(const SourceConfig& source, const UserEnvironment&) {
  return source.path;
}

// Shared by make_codex and probe_codex, so the probe looks in the same folder as the running
// source.
std::filesystem::path codex_place(const SourceConfig&, const UserEnvironment& environment) {
  return environment.codex_home / "sessions";
}

std::filesystem::path claude_place(const SourceConfig&, const UserEnvironment& environment) {
  return claude_credentials_path(environment.claude_config_dir);
}

ProbeFinding probe_demo(const SourceConfig&, const UserEnvironment&) {
  return {true, "scripted figures"};
}

// The file has to be read within the size limit and also parse as a snapshot; an unreadable file
// and a malformed one give the same answer.
ProbeFinding probe_file(const SourceConfig& source, const UserEnvironment&) {
  const auto text = read_regular_file(source.path, kMaxSnapshotFileBytes);
  // Null when the read gave something other than text, in which case the parse is not attempted.
  const auto* content = std::get_if<std::string>(&text);
  const bool usable = content && parse_snapshot_file(*content).ok();
  return {usable, usable ? source.path.string() : "no usable " + source.path.string()};
}

// A sessions folder alone is not enough: one of the recent rollout files must hold a reading.
ProbeFinding probe_codex(const SourceConfig& source, const UserEnvironment& environment) {
  const auto sessions = codex_place(source, environment);
  const bool found = newest_reading(recent_rollout_files(sessions)).has_value();
  return {found, (found ? "rate limits in " : "no rate limits in ") + sessions.string()};
}

ProbeFinding probe_claude(const SourceConfig& source, const UserEnvironment& environment) {
  const auto file = claude_place(source, environment);
  // The result holds either credentials or a problem. The current time goes in with the path, and
  // a problem's description becomes the detail shown; the credentials themselves are not put into
  // it.
  const auto credentials = read_claude_credentials(file, to_instant(Clock::now()));
  const auto* problem = std::get_if<CredentialProblem>(&credentials);
  return {problem == nullptr,
          problem ? std::string(describe(*problem)) : "a login in " + file.string()};
}

// Looks only at processes of the user running this program, so a server started under another
// account counts as not running.
ProbeFinding probe_antigravity(const SourceConfig&, const UserEnvironment&) {
  const bool running = find_language_server("/proc", ::getuid()).has_value();
  return {running, running ? "its language server is running" : "not running"};
}

std::unique_ptr<UsageSource> make_demo(const SourceConfig&, const SourceContext& context) {
  return std::make_unique<DemoSource>(context.sink, context.config.push_interval);
}

std::unique_ptr<UsageSource> make_file(const SourceConfig& source, const SourceContext& context) {
  return std::make_unique<FileSource>(context.sink, context.log, source.path);
}

// poll_interval fills in the default before construction, so the source gets the row's 5 s when
// nothing is configured.
std::unique_ptr<UsageSource> make_codex(const SourceConfig& source, const SourceContext& context) {
  return std::make_unique<CodexSource>(
      context.sink, context.log, codex_place(source, context.environment), poll_interval(source));
}

std::unique_ptr<UsageSource> make_claude(const SourceConfig& source, const SourceContext& context) {
  return std::make_unique<ClaudeSource>(context.sink, context.log,
                                        claude_place(source, context.environment), source.api_base,
                                        poll_interval(source));
}

std::unique_ptr<UsageSource> make_antigravity(const SourceConfig& source,
                                              const SourceContext& context) {
  return std::make_unique<AntigravitySource>(context.sink, context.log, poll_interval(source));
}

// Every row names every field, so that a new kind states each of them.
constexpr std::array<SourceKindInfo, 5> kSourceKinds{{
    {.kind = SourceKind::demo,
     .name = "demo",
     .label = "Demo figures",
     .provider = std::nullopt,
     .takes_path = false,
     .takes_api_base = false,
     .min_poll = milliseconds(0),
     .default_poll = milliseconds(0),
     .stale_after = std::chrono::minutes(0),
     .demo = true,
     .place = no_place,
     .make = make_demo,
     .probe = probe_demo},
    {.kind = SourceKind::file,
     .name = "file",
     .label = "Snapshot file",
     .provider = std::nullopt,
     .takes_path = true,
     .takes_api_base = false,
     .min_poll = milliseconds(0),
     .default_poll = milliseconds(0),
     .stale_after = std::chrono::minutes(10),
     .demo = false,
     .place = file_place,
     .make = make_file,
     .probe = probe_file},
    {.kind = SourceKind::codex,
     .name = "codex",
     .label = "Session logs",
     .provider = Provider::codex,
     .takes_path = false,
     .takes_api_base = false,
     .min_poll = milliseconds(100),
     .default_poll = seconds(5),
     .stale_after = std::chrono::minutes(0),
     .demo = false,
     .place = codex_place,
     .make = make_codex,
     .probe = probe_codex},
    // The usage endpoint is shared with the user's own tools: never more than once a minute.
    {.kind = SourceKind::claude,
     .name = "claude",
     .label = "Sign-in file",
     .provider = Provider::claude,
     .takes_path = false,
     .takes_api_base = true,
     .min_poll = seconds(60),
     .default_poll = seconds(60),
     .stale_after = std::chrono::minutes(0),
     .demo = false,
     .place = claude_place,
     .make = make_claude,
     .probe = probe_claude},
    {.kind = SourceKind::antigravity,
     .name = "antigravity",
     .label = "Language server",
     .provider = Provider::antigravity,
     .takes_path = false,
     .takes_api_base = false,
     .min_poll = seconds(1),
     .default_poll = seconds(20),
     .stale_after = std::chrono::minutes(0),
     .demo = false,
     .place = no_place,
     .make = make_antigravity,
     .probe = probe_antigravity},
}};

// Compares each row's enum value with its index: the codex row sits at index 2, so
// SourceKind::codex must be 2. Swapping two rows stops the build instead of making kind_info
// return the wrong one. Only existing rows are walked, so an enumerator added after the last one
// also needs its row and a larger array size.
constexpr bool rows_follow_the_enum() {
  for (std::size_t i = 0; i < kSourceKinds.size(); ++i)
    if (static_cast<std::size_t>(kSourceKinds[i].kind) != i) return false;
  return true;
}
static_assert(rows_follow_the_enum(), "one row per source kind, in the order of SourceKind");

// Rounds up so that a period below a second keeps a whole second: 100 ms gives 300 ms, then 1 s,
// while 5 s gives exactly 15 s.
std::chrono::seconds polls(milliseconds interval) {
  return std::chrono::ceil<std::chrono::seconds>(interval * kPollsBeforeStale);
}

}  // namespace

// There is no bounds check, so kind must be one of the enumerators with a row. The reference
// points into the constant table and stays valid for the whole run.
const SourceKindInfo& kind_info(SourceKind kind) {
  return kSourceKinds[static_cast<std::size_t>(kind)];
}

// The match is exact, including case; an unknown name gives nullptr, which the caller must test
// for.
const SourceKindInfo* kind_named(std::string_view name) {
  const auto found = std::find_if(kSourceKinds.begin(), kSourceKinds.end(),
                                  [name](const SourceKindInfo& row) { return row.name == name; });
  return found == kSourceKinds.end() ? nullptr : &*found;
}

std::string_view source_kind_name(SourceKind kind) { return kind_info(kind).name; }

// A row without a provider stands for a whole snapshot and yields every entry of kProviders, in
// that order.
std::vector<Provider> providers_fed(const SourceConfig& source) {
  if (const auto provider = kind_info(source.kind).provider) return {*provider};
  std::vector<Provider> all;
  for (const auto& meta : kProviders) all.push_back(meta.provider);
  return all;
}

// Zero or less means not configured. min_poll is not applied here, so a positive period passes
// through as it is; kinds that do not poll get their default of zero.
milliseconds poll_interval(const SourceConfig& source) {
  return source.poll_interval.count() > 0 ? source.poll_interval
                                          : kind_info(source.kind).default_poll;
}

std::vector<ProviderExpectation> source_expectations(const SourceConfig& source,
                                                     milliseconds push_interval) {
  const SourceKindInfo& kind = kind_info(source.kind);
  // A zero default marks a kind that does not poll, and the push interval stands in as its period.
  // That matters for the demo, whose figures go stale after three pushes.
  const milliseconds period = kind.default_poll.count() > 0 ? poll_interval(source) : push_interval;
  // A fixed age in the row wins over the period: a file gets 600 s whatever the push interval. The
  // others get three periods, so claude at 60 s goes stale after 180 s.
  const SourceExpectation expectation{
      kind.stale_after.count() > 0 ? std::chrono::seconds(kind.stale_after) : polls(period),
      kind.demo};
  std::vector<ProviderExpectation> out;
  for (Provider provider : providers_fed(source)) out.push_back({provider, expectation});
  return out;
}

}  // namespace sorvane
