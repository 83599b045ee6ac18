/*
 * Turns one command's JSON arguments into checked C++ values. The typed readers fetch through
 * `find`, so a missing key and JSON null look alike to them, then check type and bounds before
 * converting. The command name and the JSON are only referenced, so both must outlive the object
 * and any pointer `find` returns.
 */
#include "common/command_args.h"

#include <algorithm>
#include <cmath>

namespace quenbry {

using support::Result;

bool CommandArgs::has(std::string_view name) const {
  return args_.is_object() && args_.contains(name);
}

const nlohmann::json* CommandArgs::find(std::string_view name) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(name);
  return it == args_.end() || it->is_null() ? nullptr : &*it;
}

Result<std::string> CommandArgs::string(std::string_view name, std::size_t max_length) const {
  const auto* value = find(name);
  // The limit counts bytes. `get_ref` measures them without copying an oversized string, but
  // throws on another type, so the type check comes first.
  if (!value || !value->is_string() || value->get_ref<const std::string&>().size() > max_length)
    return invalid(name, "a string");
  return value->get<std::string>();
}

Result<std::string> CommandArgs::text(std::string_view name, std::size_t max_length,
                                      Lines lines) const {
  const auto* value = find(name);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().size() > max_length)
    return invalid(name, "a string of at most " + std::to_string(max_length) + " bytes");
  std::string text = value->get<std::string>();
  const bool keep_breaks = lines == Lines::kSeveral;
  // Each control byte becomes one space, so the length stays: "a\tb\nc" turns into "a b c" as one
  // line and "a b\nc" as several.
  std::replace_if(
      text.begin(), text.end(),
      [keep_breaks](char c) {
        // As signed chars, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && !(keep_breaks && c == '\n')) || u == 0x7f;
      },
      ' ');
  return text;
}

Result<bool> CommandArgs::boolean(std::string_view name) const {
  const auto* value = find(name);
  if (!value || !value->is_boolean()) return invalid(name, "a boolean");
  return value->get<bool>();
}

Result<bool> CommandArgs::boolean(std::string_view name, bool fallback) const {
  // A value that is present but not a boolean is still an error; the fallback serves only a
  // missing or null one.
  return find(name) ? boolean(name) : fallback;
}

Result<std::optional<int>> CommandArgs::number(std::string_view name, double min,
                                               double max) const {
  const auto* value = find(name);
  if (!value) return std::optional<int>();
  if (!value->is_number()) return invalid(name, "a number");
  double v = value->get<double>();
  // Checked before rounding, so `lround` and the cast get a bounded value; `min` and `max` must
  // fit an int. With 0 to 10, 2.5 gives 3, while 10.2 is refused although it would round to 10.
  if (!std::isfinite(v) || v < min || v > max) return invalid(name, "a number in range");
  return std::optional<int>(static_cast<int>(std::lround(v)));
}

support::Error CommandArgs::error(std::string_view name, std::string_view detail) const {
  return support::fail("invalid args `" + std::string(name) + "` for command `" +
                       std::string(command_) + "`: " + std::string(detail));
}

support::Error CommandArgs::invalid(std::string_view name, std::string_view expected) const {
  return error(name, "expected " + std::string(expected));
}

support::Error CommandArgs::invalid(std::string_view expected) const {
  return support::fail("invalid args for command `" + std::string(command_) + "`: expected " +
                       std::string(expected));
}

}  // namespace quenbry
