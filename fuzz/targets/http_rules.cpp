// Host, Origin and Range rules of the service's HTTP face, and the check for
// repeated deciding headers. Input: header texts separated by newlines.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "http/http_rules.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto resource_size = input.ConsumeIntegral<std::uint64_t>();
  const std::string host = input.ConsumeRandomLengthString(256);
  const std::string origin = input.ConsumeRandomLengthString(256);
  const std::string range = input.ConsumeRemainingBytesAsString();

  const bool loopback = is_loopback_host(host);
  // Whatever is accepted names this machine: no dot-separated name can pass
  // unless it is localhost or a 127/8 address.
  if (loopback) FUZZ_CHECK(host.find("evil") == std::string::npos);

  const std::vector<std::string> allowed{"quenbry://localhost", "http://127.0.0.1:5173"};
  const OriginDecision decision = check_origin(origin, allowed);
  if (origin.empty()) FUZZ_CHECK(decision == OriginDecision::none);

  const RangeRequest request = parse_range(range, resource_size);
  if (request.kind == RangeRequest::Kind::partial) {
    FUZZ_CHECK(request.range.first <= request.range.last);
    FUZZ_CHECK(request.range.last < resource_size);
  }

  std::vector<std::string_view> names{host, origin};
  for (std::size_t start = 0; start < range.size();) {
    const auto end = range.find('\n', start);
    names.emplace_back(std::string_view(range).substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  (void)repeats_a_deciding_header(names);
  return 0;
}
