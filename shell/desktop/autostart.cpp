#include "desktop/autostart.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "backend/user_backend.h"

namespace quenbry {
namespace {

namespace fs = std::filesystem;

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("/._-+,@", c) != nullptr;
}

std::string error_text(int error) { return std::strerror(error); }

// Written beside the entry and renamed over it, so a crash never leaves half an entry.
std::optional<std::string> replace_file(const std::string& path, const std::string& text) {
  const std::string folder = fs::path(path).parent_path().string();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return "cannot create " + folder + ": " + error_text(errno);
  std::string temporary = path + ".XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write in " + folder + ": " + error_text(errno);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = written == text.size() && ::fsync(fd) == 0;
  const int write_error = errno;
  ::close(fd);
  if (!complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = complete ? errno : write_error;
    ::unlink(temporary.c_str());
    return "cannot write " + path + ": " + error_text(error);
  }
  return std::nullopt;
}

class XdgAutostart final : public DesktopSettings {
 public:
  XdgAutostart(EnvironmentLookup environment, std::string executable)
      : environment_(std::move(environment)), executable_(std::move(executable)) {}

  LaunchAtLogin launch_at_login() override {
    const std::string dir = fs::path(executable_).parent_path().string();
    return {path_exists(autostart_entry_path(environment_)), !is_build_folder(dir)};
  }

  WindowError set_launch_at_login(bool enabled) override {
    const std::string path = autostart_entry_path(environment_);
    if (enabled) return replace_file(path, autostart_entry_text(executable_));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return "cannot remove " + path + ": " + error_text(errno);
    return std::nullopt;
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
  bool plain = !argument.empty();
  for (char c : argument) plain = plain && is_plain(c);
  if (plain) return std::string(argument);
  // Inside double quotes, these four are escaped with a backslash; the entry's string rules
  // then double every backslash.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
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
