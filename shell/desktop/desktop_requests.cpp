#include "desktop/desktop_requests.h"

#include <algorithm>
#include <array>

namespace quenbry {

using support::fail;
using support::Result;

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

// Text a desktop shows as it is: bounded, without control characters but line breaks where
// several lines make sense.
Result<std::string> text_field(const nlohmann::json& args, std::string_view command,
                               const char* name, std::size_t max, bool multiline) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max)
    return fail("invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                "`: expected a string of at most " + std::to_string(max) + " bytes");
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

Result<bool> flag(const nlohmann::json& args, const char* name, bool fallback) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_boolean())
    return fail(std::string("invalid args `") + name + "`: expected a boolean");
  return it->get<bool>();
}

bool is_alert_id(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_';
  });
}

}  // namespace

Result<StatusView> parse_status_update(const nlohmann::json& args) {
  constexpr std::string_view command = "status:update";
  if (!args.is_object())
    return fail("invalid args for command `status:update`: expected an object");
  StatusView view;
  auto level = args.find("level");
  auto row = std::find_if(kLevels.begin(), kLevels.end(), [&](const LevelRow& r) {
    return level != args.end() && level->is_string() &&
           level->get_ref<const std::string&>() == r.name;
  });
  if (row == kLevels.end())
    return fail("invalid args `level` for command `status:update`: unknown level");
  view.level = row->level;
  auto title = text_field(args, command, "title", kMaxTitle, true);
  if (!title) return fail(title.error());
  view.title = std::move(title.value());

  auto providers = args.find("providers");
  if (providers == args.end() || !providers->is_array() || providers->size() > kProviders.size())
    return fail(
        "invalid args `providers` for command `status:update`: expected at most three entries");
  for (const auto& entry : *providers) {
    if (!entry.is_object())
      return fail("invalid args `providers` for command `status:update`: expected objects");
    auto provider = text_field(entry, command, "provider", 32, false);
    if (!provider) return fail(provider.error());
    if (std::find(kProviders.begin(), kProviders.end(), provider.value()) == kProviders.end())
      return fail("unknown provider: " + provider.value());
    for (const auto& seen : view.providers)
      if (seen.provider == provider.value())
        return fail("provider listed twice: " + provider.value());
    auto line = text_field(entry, command, "line", kMaxLine, false);
    if (!line) return fail(line.error());
    view.providers.push_back({std::move(provider.value()), std::move(line.value())});
  }
  return view;
}

Result<AlertRequest> parse_alert(const nlohmann::json& args) {
  constexpr std::string_view command = "alert:notify";
  if (!args.is_object()) return fail("invalid args for command `alert:notify`: expected an object");
  AlertRequest alert;
  auto id = text_field(args, command, "id", kMaxId, false);
  if (!id) return fail(id.error());
  if (!is_alert_id(id.value())) return fail("invalid alert id: " + id.value());
  alert.id = std::move(id.value());
  auto title = text_field(args, command, "title", kMaxLine, false);
  if (!title) return fail(title.error());
  alert.title = std::move(title.value());
  auto body = text_field(args, command, "body", kMaxTitle, true);
  if (!body) return fail(body.error());
  alert.body = std::move(body.value());
  auto desktop = flag(args, "desktop", true);
  if (!desktop) return fail(desktop.error());
  alert.desktop = desktop.value();
  auto sound = flag(args, "sound", false);
  if (!sound) return fail(sound.error());
  alert.sound = sound.value();
  return alert;
}

std::string_view status_icon_name(StatusLevel level) {
  for (const auto& row : kLevels)
    if (row.level == level) return row.icon;
  return kLevels.front().icon;
}

}  // namespace quenbry
