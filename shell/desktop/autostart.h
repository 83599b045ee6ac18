#pragma once
// Launch at login as an XDG autostart entry: the entry exists exactly when the app starts at login.
#include <memory>
#include <string>
#include <string_view>

#include "desktop/desktop_settings.h"
#include "common/environment.h"

namespace quenbry {

// $XDG_CONFIG_HOME/autostart/quenbry.desktop (default ~/.config).
std::string autostart_entry_path(const EnvironmentLookup& environment);

// One argument of an Exec line: quoted when it holds anything but plain path characters, and
// escaped for the desktop entry's string rules.
std::string desktop_exec_argument(std::string_view argument);

// The entry that starts `executable` at login.
std::string autostart_entry_text(std::string_view executable);

// A build folder holds CMake's cache beside the binary; an installed app does not.
bool is_build_folder(const std::string& executable_dir);

// Writes or removes the entry for the running executable; pages never touch files.
std::unique_ptr<DesktopSettings> make_xdg_autostart(EnvironmentLookup environment,
                                                    std::string executable);

}  // namespace quenbry
