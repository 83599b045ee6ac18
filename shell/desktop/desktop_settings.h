#pragma once
// The dashboard's preferences that act on the desktop, as the commands see them.
#include <string>

#include "native/result.h"

namespace quenbry {

using support::fail;
using support::Result;

struct LaunchAtLogin {
  bool enabled = false;    // an autostart entry exists: the app starts at the next login
  bool installed = false;  // this is an installed app, not a run from a build folder
};

class DesktopSettings {
 public:
  virtual ~DesktopSettings() = default;
  virtual LaunchAtLogin launch_at_login() = 0;
  virtual Result<void> set_launch_at_login(bool enabled) = 0;
};

}  // namespace quenbry
