#pragma once
// JSON from files and peers the service does not control. Parsing itself is
// iterative, but copying, comparing and writing a document recurse once per
// level, so deeply nested input is refused before it becomes a document.
#include <nlohmann/json.hpp>
#include <string_view>

namespace sorvane {

// Far deeper than any snapshot, configuration, log line or answer we read.
inline constexpr int kMaxJsonDepth = 64;

// Nesting depth of arrays and objects, counted without parsing; stops counting
// once past `limit`.
int json_nesting_depth(std::string_view text, int limit);

// A discarded value (is_discarded()) when the text is not JSON or nests deeper
// than max_depth.
nlohmann::json parse_json(std::string_view text, int max_depth = kMaxJsonDepth);
// The same, keeping members in the order the text gives them.
nlohmann::ordered_json parse_ordered_json(std::string_view text, int max_depth = kMaxJsonDepth);

}  // namespace sorvane
