#include "permissions/permissions.h"

#include "assets/serve.h"

namespace quenbry {
namespace {

enum class Grant {
  kAnyWindow,     // any page of ours, whatever its label (the program's own command)
  kPermissionSet, // `main` and `widget-*`
  kMainOnly,      // the dashboard only: what acts on the desktop or the user's files
};

struct CommandGrant {
  std::string_view command;
  Grant grant;
};

// Every command a page may send. A command of the shell's own needs a row here and a route in
// the command router.
constexpr CommandGrant kCommandGrants[] = {
    {"open_provider_app", Grant::kAnyWindow},
    {"window:list", Grant::kPermissionSet},
    {"window:toggle_maximize", Grant::kPermissionSet},
    {"window:create", Grant::kPermissionSet},
    {"window:start_dragging", Grant::kPermissionSet},
    {"window:show", Grant::kPermissionSet},
    {"window:focus", Grant::kPermissionSet},
    {"window:close", Grant::kPermissionSet},
    {"window:hide", Grant::kPermissionSet},
    {"window:set_always_on_top", Grant::kPermissionSet},
    {"window:set_position", Grant::kPermissionSet},
    {"opener:open_url", Grant::kPermissionSet},
    {"opener:reveal", Grant::kPermissionSet},
    {"desktop:get_launch_at_login", Grant::kMainOnly},
    {"desktop:set_launch_at_login", Grant::kMainOnly},
    {"desktop:set_show_in_taskbar", Grant::kMainOnly},
    {"status:update", Grant::kMainOnly},
    {"alert:notify", Grant::kMainOnly},
};

constexpr std::string_view kOpenableUrlPrefixes[] = {"mailto:", "tel:", "http://", "https://"};

const CommandGrant* grant_for(std::string_view command) {
  for (const auto& row : kCommandGrants)
    if (row.command == command) return &row;
  return nullptr;
}

bool label_is_granted(std::string_view label, Grant grant) {
  switch (grant) {
    case Grant::kAnyWindow:
      return true;
    case Grant::kPermissionSet:
      return label_has_permission_set(label);
    case Grant::kMainOnly:
      return label == "main";
  }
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

support::Result<void> check_permission(std::string_view label, std::string_view page_uri,
                                       std::string_view command, const nlohmann::json& args) {
  if (!is_own_origin(page_uri))
    return support::fail("command " + std::string(command) + " not allowed from this origin");
  const CommandGrant* grant = grant_for(command);
  if (grant == nullptr || !label_is_granted(label, grant->grant))
    return support::fail("command " + std::string(command) + " not allowed for window " +
                         std::string(label));
  if (command == "opener:open_url" && !url_is_openable(args))
    return support::fail("opener:open_url: url not allowed");
  return {};
}

}  // namespace quenbry
