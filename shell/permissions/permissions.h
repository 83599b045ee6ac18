#pragma once
// Which page may ask the shell for what. Checked before any handler runs.
#include <optional>
#include <string>
#include <string_view>

#include "native/result.h"

namespace quenbry {

// The windows a command is open to.
enum class Senders {
  kAnyWindow,      // any page of ours, whatever its label (the program's own command)
  kPermissionSet,  // `main` and `widget-*`
  kDashboard,      // `main` only: what acts on the desktop or the user's files
};

// The page's URI is on the shell's own origin.
bool is_own_origin(std::string_view page_uri);

// `main`, or the literal "widget-" followed by anything.
bool label_has_permission_set(std::string_view label);

// Addresses the system's handlers may be given: mail, telephone and the web.
bool is_openable_url(std::string_view url);

// Whether the page may send the command, open to `senders` (none for a command the shell does
// not know); when not, the error the page receives.
support::Result<void> check_sender(std::string_view label, std::string_view page_uri,
                                   std::string_view command, std::optional<Senders> senders);

}  // namespace quenbry
