/*
 * Turns a command's JSON arguments into a StatusView or an AlertRequest, checking the fields in
 * turn and stopping at the first one that is wrong. Text is read through CommandArgs with a length
 * cap and a line rule, then moved into the result, so a caller gets either a fully checked value
 * or an error. One table ties each level's wire name to its enum value and icon name, and serves
 * both the parser and the icon lookup.
 */
#include "desktop/desktop_requests.h"

#include <algorithm>
#include <array>

#include "common/providers.h"

namespace quenbry {

using support::fail;
using support::Result;

namespace {

// Also caps an alert's body; an alert's title is held to the shorter kMaxLine.
constexpr std::size_t kMaxTitle = 1024;
constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kMaxId = 64;
constexpr std::size_t kMaxProviderKey = 32;
using Lines = CommandArgs::Lines;

struct LevelRow {
  std::string_view name;
  StatusLevel level;
  std::string_view icon;
};
// The first row doubles as the fallback of status_icon_name, so the neutral level has to stay in
// front.
constexpr std::array<LevelRow, 4> kLevels{{
    {"neutral", StatusLevel::kNeutral, "quenbry-status-neutral"},
    {"good", StatusLevel::kGood, "quenbry-status-good"},
    {"low", StatusLevel::kLow, "quenbry-status-low"},
    {"exhausted", StatusLevel::kExhausted, "quenbry-status-exhausted"},
}};

// ASCII only, whatever the locale: "low:a-5" passes, while "Low 5" fails on its capital and its
// space.
bool is_alert_id(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_';
  });
}

}  // namespace

Result<StatusView> parse_status_update(const CommandArgs& args) {
  if (!args.is_object()) return args.invalid("an object");
  StatusView view;
  const auto* level = args.find("level");
  // A missing or non-string level matches no row and ends in the same error as an unknown name.
  // The is_string test must precede get_ref, which throws on a value of another type.
  auto row = std::find_if(kLevels.begin(), kLevels.end(), [&](const LevelRow& r) {
    return level && level->is_string() && level->get_ref<const std::string&>() == r.name;
  });
  if (row == kLevels.end()) return args.error("level", "unknown level");
  view.level = row->level;
  auto title = args.text("title", kMaxTitle, Lines::kSeveral);
  if (!title) return fail(title.error());
  view.title = std::move(title.value());

  const auto* providers = args.find("providers");
  // An empty list is accepted, a missing one is not.
  if (!providers || !providers->is_array() || providers->size() > kProviders.size())
    return args.invalid("providers", "at most three entries");
  for (const auto& element : *providers) {
    if (!element.is_object()) return args.invalid("providers", "objects");
    const CommandArgs entry = args.nested(element);
    auto provider = entry.text("provider", kMaxProviderKey, Lines::kOne);
    if (!provider) return fail(provider.error());
    if (!find_provider(provider.value())) return fail("unknown provider: " + provider.value());
    // Must run before the push_back below, which moves the key out of `provider`.
    for (const auto& seen : view.providers)
      if (seen.provider == provider.value())
        return fail("provider listed twice: " + provider.value());
    auto line = entry.text("line", kMaxLine, Lines::kOne);
    if (!line) return fail(line.error());
    view.providers.push_back({std::move(provider.value()), std::move(line.value())});
  }
  return view;
}

Result<AlertRequest> parse_alert(const CommandArgs& args) {
  if (!args.is_object()) return args.invalid("an object");
  AlertRequest alert;
  auto id = args.text("id", kMaxId, Lines::kOne);
  if (!id) return fail(id.error());
  if (!is_alert_id(id.value())) return fail("invalid alert id: " + id.value());
  alert.id = std::move(id.value());
  auto title = args.text("title", kMaxLine, Lines::kOne);
  if (!title) return fail(title.error());
  alert.title = std::move(title.value());
  auto body = args.text("body", kMaxTitle, Lines::kSeveral);
  if (!body) return fail(body.error());
  alert.body = std::move(body.value());
  // The second arguments repeat the member defaults of AlertRequest; keep the two in step.
  auto desktop = args.boolean("desktop", true);
  if (!desktop) return fail(desktop.error());
  alert.desktop = desktop.value();
  auto sound = args.boolean("sound", false);
  if (!sound) return fail(sound.error());
  alert.sound = sound.value();
  return alert;
}

std::string_view status_icon_name(StatusLevel level) {
  // A value outside the table gets the neutral icon, so the result is never empty.
  for (const auto& row : kLevels)
    if (row.level == level) return row.icon;
  return kLevels.front().icon;
}

}  // namespace quenbry
