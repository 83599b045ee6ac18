// One line of a Codex session log, and the record made from a reading.
#include "fuzz_check.h"
#include "snapshot/share_range.h"
#include "sources/codex_rate_limits.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto reading = parse_codex_line(line);
  if (!reading) return 0;
  FUZZ_CHECK(!reading->windows.empty() && reading->windows.size() <= kMaxQuotas);
  const Instant now = to_instant(Clock::now());
  ProviderUsage usage = codex_usage(*reading, now);
  clamp_shares(usage);
  const auto record = record_json(Provider::codex, usage);
  FUZZ_CHECK(record["rate_limit_pct"].is_number());
  // Every quota has an id of its own, and the second ring only beside a first.
  std::vector<std::string> ids;
  for (const auto& quota : record["quotas"]) {
    const std::string id = quota["id"];
    FUZZ_CHECK(!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end());
    ids.push_back(id);
  }
  FUZZ_CHECK(!record.contains("rate_limit_pct_secondary") || ids.size() >= 2);
  (void)record.dump();
  return 0;
}
