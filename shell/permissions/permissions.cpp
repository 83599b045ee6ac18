#include "permissions/permissions.h"

#include "assets/serve.h"

namespace quenbry {
namespace {

// Window operations the permission set grants: the defaults the pages rely on (list, maximise
// toggle) and the operations the program adds.
constexpr std::string_view kGrantedOperations[] = {
    "window:list",         "window:toggle_maximize", "window:create",
    "window:start_dragging", "window:show",          "window:focus",
    "window:close",        "window:hide",            "window:set_always_on_top",
    "window:set_position", "opener:open_url",        "opener:reveal",
};

constexpr std::string_view kOpenableUrlPrefixes[] = {"mailto:", "tel:", "http://", "https://"};

constexpr std::string_view kProgramCommand = "open_provider_app";

bool is_granted(std::string_view command) {
  for (auto granted : kGrantedOperations)
    if (granted == command) return true;
  return false;
}

bool url_is_openable(const nlohmann::json& args) {
  auto it = args.find("url");
  if (it == args.end() || !it->is_string()) return false;
  const auto& url = it->get_ref<const std::string&>();
  for (auto prefix : kOpenableUrlPrefixes)
    if (std::string_view(url).starts_with(prefix)) return true;
  return false;
}

}  // namespace

bool is_own_origin(std::string_view page_uri) {
  if (!page_uri.starts_with(kShellOrigin)) return false;
  auto rest = page_uri.substr(kShellOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool label_has_permission_set(std::string_view label) {
  return label == "main" || label.starts_with("widget-");
}

std::optional<std::string> refusal_for(std::string_view label, std::string_view page_uri,
                                       std::string_view command, const nlohmann::json& args) {
  if (!is_own_origin(page_uri)) return "command " + std::string(command) + " not allowed from this origin";
  if (command == kProgramCommand) return std::nullopt;
  if (!label_has_permission_set(label) || !is_granted(command))
    return "command " + std::string(command) + " not allowed for window " + std::string(label);
  if (command == "opener:open_url" && !url_is_openable(args))
    return "opener:open_url: url not allowed";
  return std::nullopt;
}

}  // namespace quenbry
