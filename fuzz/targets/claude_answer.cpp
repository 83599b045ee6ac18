// The Claude usage endpoint's answer and the CLI's credentials file.
#include "core/json_text.h"
#include "fuzz_check.h"
#include "snapshot/share_range.h"
#include "sources/claude_credentials.h"
#include "sources/claude_usage.h"

using namespace sorvane;

// The same bytes go to both parsers, whether or not the first accepts them. An accepted usage
// answer must hold between one and kMaxQuotas quotas.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Instant now = to_instant(Clock::now());
  if (auto usage = parse_claude_usage(parse_ordered_json(text))) {
    FUZZ_CHECK(!usage->quotas.empty() && usage->quotas.size() <= kMaxQuotas);
    ProviderUsage settled = settle_usage(*usage, now);
    // Has to come before the record is built, since the loop below requires each used_pct to lie
    // within 0 to 100.
    clamp_shares(settled);
    const auto record = record_json(Provider::claude, settled);
    FUZZ_CHECK(record["rate_limit_pct"].is_number() && record["rate_limit_pct_secondary"].is_number());
    for (const auto& quota : record["quotas"]) {
      const double used = quota["used_pct"];
      FUZZ_CHECK(used >= 0 && used <= 100 && !quota["label"].get<std::string>().empty());
    }
    (void)record.dump();
  }
  const auto credentials = parse_claude_credentials(text, now);
  // Other outcomes are accepted as they are; only a returned token must not be empty.
  if (const auto* token = std::get_if<ClaudeToken>(&credentials)) FUZZ_CHECK(!token->access_token.empty());
  return 0;
}
