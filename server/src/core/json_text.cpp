/*
 * Guards JSON parsing with a cheap scan of the text: nesting is measured first, and only text
 * within the limit reaches the parser. Both public parsers share that path and differ only in the
 * document type.
 */
#include "core/json_text.h"

#include <algorithm>

namespace sorvane {

int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        // Stray closers stop at zero, so they cannot offset later nesting: ]][[ still counts 2.
        depth = std::max(0, depth - 1);
        break;
      default:
        break;
    }
  }
  return deepest;
}

namespace {

template <typename Json>
Json parse_bounded(std::string_view text, int max_depth) {
  if (json_nesting_depth(text, max_depth) > max_depth) return Json(Json::value_t::discarded);
  // With exceptions off, a syntax error also yields a discarded value.
  return Json::parse(text, nullptr, false);
}

}  // namespace

nlohmann::json parse_json(std::string_view text, int max_depth) {
  return parse_bounded<nlohmann::json>(text, max_depth);
}

nlohmann::ordered_json parse_ordered_json(std::string_view text, int max_depth) {
  return parse_bounded<nlohmann::ordered_json>(text, max_depth);
}

}  // namespace sorvane
