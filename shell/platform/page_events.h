#pragma once
// Telling a page something from the shell's side (a menu item, a notification's action): a DOM
// event on its window, which the page listens for like any other.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/application.h"

namespace quenbry {

// `window.dispatchEvent(new CustomEvent(name, { detail }))`, with both values as JSON literals.
std::string page_event_script(const std::string& name, const nlohmann::json& detail);

Result<void> dispatch_page_event(Application& app, const std::string& label,
                                 const std::string& name, const nlohmann::json& detail = nullptr);

}  // namespace quenbry
