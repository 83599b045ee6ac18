#pragma once
// The GTK 3 + WebKitGTK implementation of the application and its windows.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "native/gobject_ptr.h"
#include "platform/application.h"
#include "platform/gtk/layer_widget.h"
#include "platform/gtk/single_instance.h"

namespace quenbry::gtk {

class GtkShell;

struct ShellWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK as a toplevel
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  GtkShell* shell = nullptr;
  // Set for a widget that is a layer surface (Wayland with layer-shell).
  std::unique_ptr<LayerWidget> layer;
};

class GtkUrlOpener final : public UrlOpener {
 public:
  Result<void> open_url(const std::string& url) override;
  Result<void> reveal(const std::string& path) override;
};

class GtkShell final : public Application, public WindowService {
 public:
  GtkShell(AppContext context, AppHooks hooks);
  ~GtkShell() override;

  StateRegistry& state() override { return state_; }
  WindowService& windows() override { return *this; }
  UrlOpener& opener() override { return opener_; }
  int run() override;
  void request_exit() override;
  void add_action(const std::string& name, std::function<void()> activate) override;
  void set_accelerators(const std::string& action,
                        const std::vector<std::string>& accelerators) override;
  std::optional<std::string> focused_window() override;
  Result<void> run_page_script(const std::string& label, const std::string& script) override;

  Result<void> create(const WindowSettings& settings) override;
  std::vector<std::string> labels() override;
  Result<void> show(const std::string& label) override;
  Result<void> focus(const std::string& label) override;
  Result<void> hide(const std::string& label) override;
  Result<void> close(const std::string& label) override;
  Result<void> start_dragging(const std::string& label) override;
  Result<void> toggle_maximize(const std::string& label) override;
  Result<void> set_always_on_top(const std::string& label, bool value) override;
  Result<void> set_position(const std::string& label, int x, int y) override;
  Result<void> set_skip_taskbar(const std::string& label, bool value) override;
  Result<void> menu_opened(const std::string& label) override;
  Result<void> menu_closed(const std::string& label) override;
  Result<BlurredStill> blurred_still(const std::string& label) override;

  // The GLib application object, for platform code that needs it (notifications, menus).
  GApplication* g_application() const { return G_APPLICATION(app_.get()); }

  // Pieces of the platform layer call back into these.
  ShellWindow* find(const std::string& label);
  CommandReply handle_command(ShellWindow& sender, std::string command, nlohmann::json args);
  void on_close_requested(ShellWindow& window, bool& keep_open);
  void on_destroyed(ShellWindow& window);
  const AppContext& context() const { return context_; }
  bool automation_enabled() const { return context_.development.automation; }
  WebKitWebContext* web_context() const { return web_context_.get(); }
  // The view whose web process new views join (the dashboard's), if it exists.
  WebKitWebView* process_host_view();
  // A window for a browsing context that a WebDriver session asks for.
  WebKitWebView* view_for_automation();

 private:
  static void on_startup(GApplication* app, gpointer data);
  static void on_activate(GApplication* app, gpointer data);
  ShellWindow& open_window(const WindowSettings& settings, const MainWindowConfig* main_config);
  // The output a new layer surface goes on: the dashboard's, else the first.
  GdkMonitor* widget_monitor();
  void on_ready();
  // Without a session bus, GApplication cannot tell instances apart: a lock file can.
  // false: another instance runs and was asked to show itself.
  bool claim_instance_without_bus();
  // Runs `action` on the window under `label`, or answers that there is none.
  template <typename Action>
  Result<void> with_window(const std::string& label, Action action) {
    ShellWindow* w = find(label);
    if (!w) return fail("window not found: " + label);
    if constexpr (std::is_void_v<std::invoke_result_t<Action, ShellWindow&>>) {
      action(*w);
      return {};
    } else {
      return action(*w);
    }
  }

  AppContext context_;
  AppHooks hooks_;
  StateRegistry state_;
  GtkUrlOpener opener_;
  support::GObjectPtr<GtkApplication> app_;
  support::GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<InstanceLock> instance_lock_;
  std::vector<std::unique_ptr<std::function<void()>>> actions_;
  // Windows kept above others become layer surfaces (decided once GTK is open).
  bool layer_widgets_ = false;
  bool ready_ = false;
  bool exit_requested_ = false;
  std::optional<std::string> setup_error_;
  std::map<std::string, std::unique_ptr<ShellWindow>> windows_;
};

// web_view.cpp: a web view of ours, with the bridge, the channel and the navigation lock.
WebKitWebView* create_web_view(ShellWindow& window, bool transparent);

// scheme.cpp: the shell's own origin.
void register_shell_scheme(WebKitWebContext* context, const AppContext& app);

// automation.cpp: WebDriver sessions, only when asked for by the environment.
void enable_automation(GtkShell& shell, WebKitWebContext* context);

}  // namespace quenbry::gtk
