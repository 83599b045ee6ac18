#pragma once
// Which page may ask the shell for what. Checked before any handler runs.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quenbry {

// The page's URI is on the shell's own origin.
bool is_own_origin(std::string_view page_uri);

// `main`, or the literal "widget-" followed by anything.
bool label_has_permission_set(std::string_view label);

// nullopt when allowed; otherwise the error string the page receives.
std::optional<std::string> refusal_for(std::string_view label, std::string_view page_uri,
                                       std::string_view command, const nlohmann::json& args);

}  // namespace quenbry
