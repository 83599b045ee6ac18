#include "desktop/desktop_requests.h"

#include <algorithm>
#include <array>

namespace quenbry {
namespace {

constexpr std::size_t kMaxTitle = 1024;
constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kMaxId = 64;

struct LevelRow {
  std::string_view name;
  StatusLevel level;
  std::string_view icon;
};
constexpr std::array<LevelRow, 4> kLevels{{
    {"neutral", StatusLevel::kNeutral, "quenbry-status-neutral"},
    {"good", StatusLevel::kGood, "quenbry-status-good"},
    {"low", StatusLevel::kLow, "quenbry-status-low"},
    {"exhausted", StatusLevel::kExhausted, "quenbry-status-exhausted"},
}};

constexpr std::array<std::string_view, 3> kProviders{"claude", "codex", "antigravity"};

struct Invalid {
  std::string message;
};

// Text a desktop shows as it is: bounded, without control characters but line breaks where
// several lines make sense.
std::string text_field(const nlohmann::json& args, std::string_view command, const char* name,
                       std::size_t max, bool multiline) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max)
    throw Invalid{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                  "`: expected a string of at most " + std::to_string(max) + " bytes"};
  std::string text = it->get<std::string>();
  std::replace_if(
      text.begin(), text.end(),
      [multiline](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && !(multiline && c == '\n')) || u == 0x7f;
      },
      ' ');
  return text;
}

bool flag(const nlohmann::json& args, const char* name, bool fallback) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) throw Invalid{std::string("invalid args `") + name + "`: expected a boolean"};
  return it->get<bool>();
}

}  // namespace

std::variant<StatusView, std::string> parse_status_update(const nlohmann::json& args) {
  constexpr std::string_view command = "status:update";
  if (!args.is_object()) return "invalid args for command `status:update`: expected an object";
  try {
    StatusView view;
    auto level = args.find("level");
    auto row = std::find_if(kLevels.begin(), kLevels.end(), [&](const LevelRow& r) {
      return level != args.end() && level->is_string() && level->get_ref<const std::string&>() == r.name;
    });
    if (row == kLevels.end()) return "invalid args `level` for command `status:update`: unknown level";
    view.level = row->level;
    view.title = text_field(args, command, "title", kMaxTitle, true);

    auto providers = args.find("providers");
    if (providers == args.end() || !providers->is_array() || providers->size() > kProviders.size())
      return "invalid args `providers` for command `status:update`: expected at most three entries";
    for (const auto& entry : *providers) {
      if (!entry.is_object()) return "invalid args `providers` for command `status:update`: expected objects";
      ProviderLine line;
      line.provider = text_field(entry, command, "provider", 32, false);
      if (std::find(kProviders.begin(), kProviders.end(), line.provider) == kProviders.end())
        return "unknown provider: " + line.provider;
      for (const auto& seen : view.providers)
        if (seen.provider == line.provider) return "provider listed twice: " + line.provider;
      line.line = text_field(entry, command, "line", kMaxLine, false);
      view.providers.push_back(std::move(line));
    }
    return view;
  } catch (const Invalid& e) {
    return e.message;
  }
}

std::variant<AlertRequest, std::string> parse_alert(const nlohmann::json& args) {
  constexpr std::string_view command = "alert:notify";
  if (!args.is_object()) return "invalid args for command `alert:notify`: expected an object";
  try {
    AlertRequest alert;
    alert.id = text_field(args, command, "id", kMaxId, false);
    if (alert.id.empty() || !std::all_of(alert.id.begin(), alert.id.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_';
        }))
      return "invalid alert id: " + alert.id;
    alert.title = text_field(args, command, "title", kMaxLine, false);
    alert.body = text_field(args, command, "body", kMaxTitle, true);
    alert.desktop = flag(args, "desktop", true);
    alert.sound = flag(args, "sound", false);
    return alert;
  } catch (const Invalid& e) {
    return e.message;
  }
}

std::string_view status_icon_name(StatusLevel level) {
  for (const auto& row : kLevels)
    if (row.level == level) return row.icon;
  return kLevels.front().icon;
}

}  // namespace quenbry
