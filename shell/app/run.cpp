#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/context.h"
#include "app/desktop_setup.h"
#include "app/hooks.h"
#include "backend/backend_paths.h"
#include "commands/command_router.h"
#include "desktop/autostart.h"
#include "desktop/engine_painting.h"
#include "platform/app_launcher.h"
#include "platform/application.h"

namespace quenbry {
namespace {

constexpr int kFatalStatus = 101;
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "quenbry: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(kFatalStatus);
}

struct ContextJob {
  std::optional<AppContext> context;
  std::string error;
};

void* build_context_on_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_app_context();
  } catch (const std::exception& e) {
    job->error = e.what();
  }
  return nullptr;
}

// The context is built on a thread of its own with an 8 MiB stack.
AppContext build_context() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  int started = pthread_create(&thread, &attributes, build_context_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) fatal("failed to create a thread with an 8 MiB stack");
  pthread_join(thread, nullptr);
  if (!job.context) fatal("creating the application context failed: " + job.error);
  return std::move(*job.context);
}

bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::string_view(value) == "1";
}

DevelopmentFlags development_flags() {
  return {env_flag("QUENBRY_AUTOMATION"), env_flag("QUENBRY_DEVTOOLS"), env_flag("QUENBRY_CONSOLE")};
}

std::string executable_path() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

int run() {
  // Before any thread: the environment is the web processes' to come.
  prefer_cpu_painting_without_gpu();
  std::shared_ptr<AppLauncher> launcher = make_desktop_app_launcher();
  std::shared_ptr<DesktopSettings> desktop = make_xdg_autostart(process_environment, executable_path());
  AppHooks hooks = program_hooks([launcher, desktop](Application& app, const CommandRequest& request) {
    CommandServices services{app.windows(), app.opener(), *launcher, *desktop, desktop_integration(app)};
    return dispatch_command(request, services);
  });
  hooks.setup = [setup = std::move(hooks.setup)](Application& app) {
    setup(app);
    follow_desktop_color_scheme(app);
    install_desktop_integration(app);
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
