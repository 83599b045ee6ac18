#pragma once
// Which page may ask the shell for what. Checked before any handler runs.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "native/result.h"

namespace quenbry {

// The page's URI is on the shell's own origin.
bool is_own_origin(std::string_view page_uri);

// `main`, or the literal "widget-" followed by anything.
bool label_has_permission_set(std::string_view label);

// Whether the page may send the command; when not, the error the page receives.
support::Result<void> check_permission(std::string_view label, std::string_view page_uri,
                                       std::string_view command, const nlohmann::json& args);

}  // namespace quenbry
