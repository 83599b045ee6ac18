// What Antigravity's language server gives: its user-status answer, its
// socket table lines and its command line.
#include "core/json_text.h"
#include "fuzz_check.h"
#include "sources/antigravity_status.h"
#include "sources/language_server_process.h"

using namespace sorvane;

// The same bytes go to three parsers in turn, each reading them as its own format, so an input
// that one refuses still exercises the others.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto usage = antigravity_usage(parse_json(text), to_instant(Clock::now()))) {
    FUZZ_CHECK(usage->quotas.size() <= 2);
    for (const Quota& quota : usage->quotas)
      FUZZ_CHECK(quota.used_pct >= 0 && quota.used_pct <= 100);
    (void)record_json(Provider::antigravity, *usage).dump();
  }
  (void)parse_proc_net_tcp(text);
  std::vector<std::string> argv;
  // The bound includes the end of the text, so a trailing NUL yields a last empty argument: "a\0"
  // becomes "a" and "". Empty input gives one empty argument.
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = text.find('\0', start);
    argv.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (auto args = parse_language_server_args(argv)) FUZZ_CHECK(!args->csrf_token.empty());
  return 0;
}
