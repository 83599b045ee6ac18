// The snapshot file parser: what it accepts is a complete snapshot whose shares
// are in range and which can be written out again.
#include "snapshot/snapshot_file.h"

#include "fuzz_check.h"
#include "snapshot/quota.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> notes;
  auto parsed = parse_snapshot_file(text, &notes);
  if (!parsed) return 0;
  const auto& snapshot = parsed.value();
  for (const char* key : {"claude", "codex", "antigravity"}) {
    FUZZ_CHECK(snapshot.contains(key) && snapshot[key].is_object());
    const auto& share = snapshot[key]["rate_limit_pct"];
    FUZZ_CHECK(share.is_number() && share.get<double>() >= 0 && share.get<double>() <= 100);
    // A list of its own is one the service can read back whole.
    if (snapshot[key].contains("quotas")) {
      const auto& quotas = snapshot[key]["quotas"];
      FUZZ_CHECK(quotas.is_array() && quotas.size() <= kMaxQuotas);
      for (const auto& quota : quotas) {
        const auto read = quota_from_json(quota);
        FUZZ_CHECK(read && read->used_pct >= 0 && read->used_pct <= 100);
      }
    }
  }
  const std::string written = snapshot.dump();
  FUZZ_CHECK(nlohmann::json::parse(written, nullptr, false) == snapshot);
  return 0;
}
