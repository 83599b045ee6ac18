/*
 * Decides whether a page may send a command: its URI must first be on the shell's origin, then its
 * window label must fit the command's Senders. A separate prefix test decides which URLs may be
 * opened.
 */
#include "permissions/permissions.h"

#include "assets/serve.h"
#include "common/window_labels.h"

namespace quenbry {
namespace {

constexpr std::string_view kOpenableUrlPrefixes[] = {"mailto:", "tel:", "http://", "https://"};

bool may_send(Senders senders, std::string_view label) {
  switch (senders) {
    case Senders::kAnyWindow:
      return true;
    case Senders::kPermissionSet:
      return label_has_permission_set(label);
    case Senders::kDashboard:
      return label == kDashboardLabel;
  }
  // Reached only by a value outside the enum, which is refused.
  return false;
}

}  // namespace

bool is_own_origin(std::string_view page_uri) {
  if (!page_uri.starts_with(kShellOrigin)) return false;
  // The origin must end where the prefix does; otherwise a longer host or port that merely begins
  // with the same text would match.
  auto rest = page_uri.substr(kShellOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool label_has_permission_set(std::string_view label) {
  return label == kDashboardLabel || label.starts_with(kWidgetLabelPrefix);
}

bool is_openable_url(std::string_view url) {
  for (auto prefix : kOpenableUrlPrefixes)
    if (url.starts_with(prefix)) return true;
  return false;
}

support::Result<void> check_sender(std::string_view label, std::string_view page_uri,
                                   std::string_view command, std::optional<Senders> senders) {
  if (!is_own_origin(page_uri))
    return support::fail("command " + std::string(command) + " not allowed from this origin");
  // An empty `senders` must be caught before the dereference; it yields the same error as a window
  // without permission.
  if (!senders || !may_send(*senders, label))
    return support::fail("command " + std::string(command) + " not allowed for window " +
                         std::string(label));
  return {};
}

}  // namespace quenbry
