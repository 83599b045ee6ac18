#pragma once
// The content security policy of every served page.
#include <span>
#include <string>
#include <string_view>

namespace quenbry {

inline constexpr std::string_view kBackendOrigin = "http://127.0.0.1:8000";

// The configured directives plus script-src with 'self' and the script hashes, as one header value.
std::string build_content_security_policy(std::span<const std::string_view> script_hashes);

}  // namespace quenbry
