#pragma once
// What the platform does for the window commands. Errors come back as text.
#include <optional>
#include <string>
#include <vector>

namespace quenbry {

struct WindowSettings {
  std::string label;
  std::string page;  // path of the shell's origin with its query, e.g. "widget.html?orb=codex"
  int width = 800;
  int height = 600;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focus = true;
  bool center = false;
  std::optional<int> x, y;
};

using WindowError = std::optional<std::string>;  // nullopt: done

class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual WindowError create(const WindowSettings& settings) = 0;
  virtual std::vector<std::string> labels() = 0;  // hidden windows included
  virtual WindowError show(const std::string& label) = 0;
  virtual WindowError focus(const std::string& label) = 0;
  virtual WindowError hide(const std::string& label) = 0;
  virtual WindowError close(const std::string& label) = 0;  // `main` hides
  virtual WindowError start_dragging(const std::string& label) = 0;
  virtual WindowError toggle_maximize(const std::string& label) = 0;
  virtual WindowError set_always_on_top(const std::string& label, bool value) = 0;
  virtual WindowError set_position(const std::string& label, int x, int y) = 0;
  virtual WindowError set_skip_taskbar(const std::string& label, bool value) = 0;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual WindowError open_url(const std::string& url) = 0;
  virtual WindowError reveal(const std::string& path) = 0;
};

}  // namespace quenbry
