/*
 * Puts the program together in a fixed order: painting preference, launcher and autostart
 * services, hooks, context, then the application, whose run loop supplies the exit status.
 * Commands reach the services through a closure given to the hooks. Exceptions from building the
 * context, building the application or running it end in fatal().
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/desktop_setup.h"
#include "commands/command_router.h"
#include "common/environment.h"
#include "desktop/autostart.h"
#include "desktop/engine_painting.h"
#include "embedded/builtin_context.h"
#include "lifecycle/hooks.h"
#include "platform/app_context.h"
#include "platform/app_launcher.h"
#include "platform/application.h"

namespace quenbry {
namespace {

constexpr int kFatalStatus = 101;

// Being noreturn, it lets callers end in a catch block without returning a value. std::exit does
// not unwind the stack, so the callers' locals are not destroyed.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "quenbry: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(kFatalStatus);
}

AppContext build_context() {
  try {
    return build_app_context();
  } catch (const std::exception& e) {
    fatal(std::string("creating the application context failed: ") + e.what());
  }
}

// Exactly "1" turns a flag on; unset, empty, "0" and "true" all leave it off.
bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

DevelopmentFlags development_flags() {
  return {env_flag("QUENBRY_AUTOMATION"), env_flag("QUENBRY_DEVTOOLS"), env_flag("QUENBRY_CONSOLE")};
}

// Read once: the autostart entry, the status icons and the bundled backend are all found from it.
std::filesystem::path running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace

int run() {
  // Before any thread: the environment is the web processes' to come.
  prefer_cpu_painting_without_gpu();
  const std::filesystem::path executable = running_executable();
  std::shared_ptr<AppLauncher> launcher = make_desktop_app_launcher();
  std::shared_ptr<DesktopSettings> desktop =
      make_xdg_autostart(process_environment, executable.string());
  AppHooks hooks = program_hooks(
      [launcher, desktop](Application& app, const CommandRequest& request) {
        // The integration is looked up for each command because it is created only later, in the
        // setup hook.
        CommandServices services{app.windows(), app.opener(), *launcher, *desktop,
                                 desktop_integration(app)};
        return dispatch_command(request, services);
      },
      executable.parent_path().string());
  // The original setup is moved into the new closure before the assignment replaces it, so it
  // still runs first.
  hooks.setup = [setup = std::move(hooks.setup), executable](Application& app) {
    setup(app);
    follow_desktop_color_scheme(app);
    install_desktop_integration(app, executable);
  };

  AppContext context = build_context();
  context.development = development_flags();

  std::unique_ptr<Application> app;
  try {
    app = build_application(std::move(context), std::move(hooks));
  } catch (const std::exception& e) {
    fatal(std::string("building the application failed: ") + e.what());
  }
  try {
    return app->run();
  } catch (const std::exception& e) {
    fatal(e.what());
  }
}

}  // namespace quenbry
