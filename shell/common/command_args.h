#pragma once
// Reads a page command's untrusted arguments. Every reader answers the value or the error the
// page receives, all in one form: "invalid args `NAME` for command `COMMAND`: ...".
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "native/result.h"

namespace quenbry {

class CommandArgs {
 public:
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  enum class Lines { kOne, kSeveral };

  CommandArgs(std::string_view command, const nlohmann::json& args)
      : command_(command), args_(args) {}

  // The same command's arguments nested in this one (an entry of a list).
  CommandArgs nested(const nlohmann::json& value) const { return {command_, value}; }

  bool is_object() const { return args_.is_object(); }
  // The key is there, even as null.
  bool has(std::string_view name) const;
  // The value, or null when it is missing or JSON null.
  const nlohmann::json* find(std::string_view name) const;

  support::Result<std::string> string(std::string_view name,
                                      std::size_t max_length = kUnbounded) const;
  // Text a desktop shows as it is: bounded, control characters as spaces (line breaks kept
  // where several lines make sense).
  support::Result<std::string> text(std::string_view name, std::size_t max_length,
                                    Lines lines) const;
  support::Result<bool> boolean(std::string_view name) const;
  support::Result<bool> boolean(std::string_view name, bool fallback) const;
  // Missing is no number; a number is rounded to the nearest whole one.
  support::Result<std::optional<int>> number(std::string_view name, double min, double max) const;

  support::Error error(std::string_view name, std::string_view detail) const;
  support::Error invalid(std::string_view name, std::string_view expected) const;
  // An error about the arguments as a whole.
  support::Error invalid(std::string_view expected) const;

 private:
  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace quenbry
