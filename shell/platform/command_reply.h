#pragma once
// The answer of a page command: a JSON value, or a plain error string.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quenbry {

struct CommandReply {
  nlohmann::json value;               // JSON null for "no value"
  std::optional<std::string> error;  // set when the command failed

  static CommandReply ok(nlohmann::json v = nullptr) { return {std::move(v), std::nullopt}; }
  static CommandReply fail(std::string message) { return {nullptr, std::move(message)}; }
  bool failed() const { return error.has_value(); }
};

}  // namespace quenbry
