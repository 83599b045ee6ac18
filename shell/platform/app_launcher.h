#pragma once
// Opening an installed desktop application by its name, the way `open -a NAME` does.
#include <memory>
#include <optional>
#include <string>

namespace quenbry {

class AppLauncher {
 public:
  virtual ~AppLauncher() = default;
  // Starts the application named `name` without waiting. Without such an application, says so on
  // stderr the way `open -a` would and opens `web_fallback` in the default browser instead.
  // nullopt: started (or fallen back); otherwise the system's error text.
  virtual std::optional<std::string> launch(const std::string& name,
                                            const std::string& web_fallback) = 0;
};

std::unique_ptr<AppLauncher> make_desktop_app_launcher();

}  // namespace quenbry
