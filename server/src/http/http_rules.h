#pragma once
// Request rules as plain functions of header texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// True for localhost, 127.0.0.0/8 and [::1], with or without a port. Anything
// else (a DNS name that happens to resolve here) is a rebinding attempt.
bool is_loopback_host(std::string_view host_header);

enum class OriginDecision { none, allowed, refused };
OriginDecision check_origin(std::string_view origin, const std::vector<std::string>& allowed);

// Host and Origin decide whether a request is served at all, so a request that
// names either twice is refused instead of having one of them win.
bool repeats_a_deciding_header(const std::vector<std::string_view>& header_names);

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  std::uint64_t length() const { return last - first + 1; }
};

struct RangeRequest {
  enum class Kind { whole, partial, unsatisfiable } kind = Kind::whole;
  ByteRange range;
};

// One "bytes=" range against a resource of `size` bytes. Headers this service
// does not honour (other units, several ranges, bad syntax) ask for the whole
// resource, as HTTP allows a server to ignore Range.
RangeRequest parse_range(std::string_view header, std::uint64_t size);

}  // namespace sorvane
