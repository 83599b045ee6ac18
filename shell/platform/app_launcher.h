#pragma once
// Opening an installed desktop application by its name, the way `open -a NAME` does.
#include <memory>
#include <optional>
#include <string>

namespace quenbry {

class AppLauncher {
 public:
  virtual ~AppLauncher() = default;
  // Starts the application named `name` without waiting. nullopt: started (or no such application,
  // reported on stderr the way `open -a` would); otherwise the system's error text.
  virtual std::optional<std::string> launch(const std::string& name) = 0;
};

std::unique_ptr<AppLauncher> make_desktop_app_launcher();

}  // namespace quenbry
