#pragma once
#include <string>
#include <string_view>

namespace quenbry::gtk {

// The script injected at document start into every page of ours: `window.__shell` for this
// window's label, and the drag-region behaviour.
std::string page_bootstrap_script(std::string_view label);

inline constexpr const char* kChannelName = "shell";

}  // namespace quenbry::gtk
