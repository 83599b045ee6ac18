/*
 * Turns launch at login on by writing a desktop entry and off by deleting it, and reads the state
 * back from the entry's existence, so no separate flag can disagree with it. The settings object
 * takes the entry's path and text from the free functions below. The path is worked out anew on
 * each call, through the environment lookup the object was given.
 */
#include "desktop/autostart.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/environment.h"
#include "common/path_exists.h"
#include "common/synced_temporary.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("/._-+,@", c) != nullptr;
}

std::string error_text(int error) { return std::strerror(error); }

// Written beside the entry and renamed over it, so a crash never leaves half an entry.
Result<void> replace_file(const std::string& path, const std::string& text) {
  // The temporary must share the target's folder, since rename cannot cross file systems.
  auto temporary = write_synced_temporary(path, path + ".XXXXXX", text, 0644);
  if (!temporary) return fail(temporary.error());
  if (::rename(temporary.value().c_str(), path.c_str()) != 0) {
    // Kept because `unlink` may change errno before the message is built.
    const int error = errno;
    ::unlink(temporary.value().c_str());
    return fail("cannot write " + path + ": " + error_text(error));
  }
  return {};
}

class XdgAutostart final : public DesktopSettings {
 public:
  XdgAutostart(EnvironmentLookup environment, std::string executable)
      : environment_(std::move(environment)), executable_(std::move(executable)) {}

  LaunchAtLogin launch_at_login() override {
    const std::string dir = fs::path(executable_).parent_path().string();
    return {path_exists(autostart_entry_path(environment_)), !is_build_folder(dir)};
  }

  Result<void> set_launch_at_login(bool enabled) override {
    const std::string path = autostart_entry_path(environment_);
    if (enabled) return replace_file(path, autostart_entry_text(executable_));
    // An entry that is already gone counts as success, so turning it off twice is no error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return fail("cannot remove " + path + ": " + error_text(errno));
    return {};
  }

 private:
  EnvironmentLookup environment_;
  std::string executable_;
};

}  // namespace

std::string autostart_entry_path(const EnvironmentLookup& environment) {
  return user_config_home(environment) + "/autostart/quenbry.desktop";
}

std::string desktop_exec_argument(std::string_view argument) {
  // An empty argument needs quotes too, or it would vanish from the Exec line.
  bool plain = !argument.empty();
  for (char c : argument) plain = plain && is_plain(c);
  if (plain) return std::string(argument);
  // Inside double quotes, these four are escaped with a backslash; the entry's string rules
  // then double every backslash.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\') {
      // Four backslashes in the entry stand for one: quoting doubles it, and the string rules
      // double both again.
      quoted += "\\\\\\\\";
      continue;
    }
    // Two backslashes go before the character: `$HOME` is written `\\$HOME`, which the string
    // rules read as `\$HOME` and the quoting rules as a literal `$HOME`.
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    // In an Exec line % starts a field code, so a folder named `50%` is written `50%%`.
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    // Entries are read line by line, so a raw line break would cut the Exec value short.
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string autostart_entry_text(std::string_view executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quenbry\n"
         "Comment=Remaining quota of your AI coding assistants at a glance\n"
         "Exec=" + desktop_exec_argument(executable) + "\n"
         "Icon=quenbry\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool is_build_folder(const std::string& executable_dir) {
  return path_exists(executable_dir + "/CMakeCache.txt");
}

std::unique_ptr<DesktopSettings> make_xdg_autostart(EnvironmentLookup environment,
                                                    std::string executable) {
  return std::make_unique<XdgAutostart>(std::move(environment), std::move(executable));
}

}  // namespace quenbry
