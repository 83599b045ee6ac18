#pragma once
// What the platform does for the window commands. Errors come back as text.
#include <optional>
#include <string>
#include <vector>

#include "native/result.h"
#include "platform/blurred_still.h"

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

using support::fail;
using support::Result;

class WindowService {
 public:
  virtual ~WindowService() = default;
  virtual Result<void> create(const WindowSettings& settings) = 0;
  virtual std::vector<std::string> labels() = 0;  // hidden windows included
  virtual Result<void> show(const std::string& label) = 0;
  virtual Result<void> focus(const std::string& label) = 0;
  virtual Result<void> hide(const std::string& label) = 0;
  virtual Result<void> close(const std::string& label) = 0;  // `main` hides
  virtual Result<void> start_dragging(const std::string& label) = 0;
  virtual Result<void> toggle_maximize(const std::string& label) = 0;
  virtual Result<void> set_always_on_top(const std::string& label, bool value) = 0;
  virtual Result<void> set_position(const std::string& label, int x, int y) = 0;
  virtual Result<void> set_skip_taskbar(const std::string& label, bool value) = 0;
  // The page's own menu opened: a window that has the keyboard only for it takes it.
  virtual Result<void> menu_opened(const std::string& label) = 0;
  // The page's own menu closed: a window that took the keyboard for it gives it back.
  virtual Result<void> menu_closed(const std::string& label) = 0;
  // What the window shows now, small and blurred, for a panel's veil to lie on.
  virtual Result<BlurredStill> blurred_still(const std::string& label) = 0;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual Result<void> open_url(const std::string& url) = 0;
  virtual Result<void> reveal(const std::string& path) = 0;
};

}  // namespace quenbry
