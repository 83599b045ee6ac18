/*
 * Runs the application on GTK, with one main loop and a map from label to window record. The
 * constructor opens the display, run settles whether this instance may start, startup prepares the
 * chrome, the web context and the signals, and the first activation opens the main window and
 * calls the hooks. Page commands pass through handle_command to a hook, which can act on the
 * windows by label. While the loop runs, GTK's destroy signal is what removes a record.
 */
#include "platform/gtk/gtk_shell.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "assets/serve.h"
#include "platform/gtk/display_setup.h"
#include "platform/gtk/view_still.h"
#include "platform/gtk/web_context.h"

namespace quenbry::gtk {
namespace {

// No shadow on the frame: GTK grew the window by the shadow's reach (44 px a side) and, on the
// desktops tried, drew of it only four wedges at the outer corners, floating off the dashboard.
constexpr const char* kChromeCss = R"CSS(
window.quenbry-transparent, window.quenbry-transparent > * { background-color: transparent; }
window.quenbry-transparent decoration {
  background: transparent; border: none; border-radius: 12px; box-shadow: none;
}
window.quenbry-shadowless decoration { box-shadow: none; }
headerbar.quenbry-overlay {
  background: transparent; border: none; box-shadow: none; min-height: 0; padding: 10px 0 0 10px;
}
headerbar.quenbry-overlay button.titlebutton {
  min-width: 0; min-height: 0; padding: 0; margin: 0 4px 0 0; border-radius: 50%;
  background: rgba(255, 255, 255, 0.10); border: none; box-shadow: none; color: rgba(255, 255, 255, 0.7);
  -gtk-icon-transform: scale(0.65);
}
headerbar.quenbry-overlay button.titlebutton:hover { background: rgba(255, 255, 255, 0.22); color: white; }
)CSS";

void install_chrome_css() {
  support::GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), kChromeCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The pixels are 32 by 32 RGBA, 128 bytes a row, so `rgba` must hold 4096 bytes. The pixbuf points
// into that memory without copying it and gets no function to free it: the pixels must outlive the
// icon.
void install_window_icon(std::span<const std::uint8_t> rgba) {
  support::GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
      rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr));
  gtk_window_set_default_icon(icon.get());
}

// Window managers may refuse focus to a request without a recent time. On X11 the server is asked
// for one; elsewhere, or before the window is realized, GDK_CURRENT_TIME stands in.
guint32 server_time(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  return GDK_CURRENT_TIME;
}

// TRUE stops GTK from destroying the window; FALSE lets it go on to the destroy signal, which ends
// in on_destroyed.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  bool keep_open = false;
  window->shell->on_close_requested(*window, keep_open);
  return keep_open;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  window->shell->on_destroyed(*window);
}

// GLib runs this from the main loop, not inside the signal handler, so it may call hooks and
// allocate. Continuing keeps the source for a further signal.
gboolean on_exit_signal(gpointer data) {
  static_cast<GtkShell*>(data)->request_exit();
  return G_SOURCE_CONTINUE;
}

GtkWidget* overlay_title_bar() {
  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(header), "close,minimize,maximize:");
  gtk_style_context_add_class(gtk_widget_get_style_context(header), "quenbry-overlay");
  // Aligned to the start both ways, the bar takes only the size it needs in the top-left corner
  // and leaves the rest of the page to the pointer.
  gtk_widget_set_halign(header, GTK_ALIGN_START);
  gtk_widget_set_valign(header, GTK_ALIGN_START);
  return header;
}

}  // namespace

// The order counts: the route must be chosen before GTK opens a display, and the layer-shell
// question needs the open one. A display that cannot be opened throws.
GtkShell::GtkShell(AppContext context, AppHooks hooks)
    : context_(std::move(context)), hooks_(std::move(hooks)) {
  g_set_prgname("quenbry");
  g_set_application_name(std::string(context_.identity.product_name).c_str());
  prepare_display_route();
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
  layer_widgets_ = widgets_as_layer_surfaces(gdk_display_get_default());
  const std::string id(context_.identity.identifier);
  app_.reset(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(app_.get(), "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
}

// Handlers go before the windows: on_destroy would otherwise erase from the map this loop walks,
// and call hooks during teardown. The layer helper is released while its GTK window still exists.
GtkShell::~GtkShell() {
  for (auto& [label, window] : windows_) {
    g_signal_handlers_disconnect_by_data(window->window, window.get());
    if (window->content) g_signal_handlers_disconnect_by_data(window->content, window.get());
    window->layer.reset();
    gtk_widget_destroy(GTK_WIDGET(window->window));
  }
  if (app_) g_signal_handlers_disconnect_by_data(app_.get(), this);
}

// Only the first instance starts up: the window chrome, the web engine, the signals.
void GtkShell::on_startup(GApplication* app, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  // The application lives until it is asked to exit, not until its last window goes.
  g_application_hold(app);
  install_chrome_css();
  install_window_icon(shell->context_.window_icon_rgba);
  shell->web_context_ = make_web_context();
  register_shell_scheme(shell->web_context(), shell->context_);
  if (shell->automation_enabled()) enable_automation(*shell, shell->web_context());
  g_unix_signal_add(SIGINT, on_exit_signal, shell);
  g_unix_signal_add(SIGTERM, on_exit_signal, shell);
}

void GtkShell::on_activate(GApplication*, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  // The flag is set before the work, so an activation arriving while the main window is being set
  // up goes to the hook and opens no second one.
  if (!shell->ready_) {
    shell->ready_ = true;
    shell->on_ready();
  } else if (shell->hooks_.activated_again) {
    shell->hooks_.activated_again(*shell);
  }
}

// True means go on, either with the lock or because locking is impossible; false, when the claim
// gives no lock, makes run leave at once with status 0. The callback activates the application as
// the bus would, so it ends in on_activate.
bool GtkShell::claim_instance_without_bus() {
  const std::string folder = std::string(g_get_user_runtime_dir()) + "/quenbry";
  try {
    instance_lock_ = InstanceLock::claim(folder, std::string(context_.identity.identifier),
                                         [this] { g_application_activate(g_application()); });
  } catch (const InstanceLockUnusable& e) {
    // Better a second instance than none at all.
    std::cerr << "quenbry: cannot make sure only one instance runs: " << e.what() << std::endl;
    return true;
  }
  return instance_lock_ != nullptr;
}

int GtkShell::run() {
  // Held until registration reuses it. Without a bus the lock decides before this instance
  // starts up anything.
  support::GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus && !claim_instance_without_bus()) return 0;
  GError* raw = nullptr;
  if (!g_application_register(g_application(), nullptr, &raw)) {
    support::GErrorPtr error(raw);
    throw std::runtime_error(std::string("cannot register the application: ") + error->message);
  }
  const int status = g_application_run(g_application(), 0, nullptr);
  // on_ready only stores the failure, since an exception must not pass through GLib's C frames; it
  // is thrown here, after the loop has ended.
  if (setup_error_) throw std::runtime_error("setting up the application failed: " + *setup_error_);
  // An instance that only passed its activation on to a running one was never ready and reports no
  // exit.
  if (ready_ && hooks_.run_event) hooks_.run_event(*this, RunEvent::kExit);
  return status;
}

// The main window comes before the setup hook, so the hook can already find it. If opening it
// fails, neither hook runs and the loop is told to quit.
void GtkShell::on_ready() {
  try {
    open_window(context_.main_window.window, &context_.main_window);
  } catch (const std::exception& e) {
    setup_error_ = e.what();
    g_application_quit(g_application());
    return;
  }
  if (hooks_.setup) hooks_.setup(*this);
  if (hooks_.run_event) hooks_.run_event(*this, RunEvent::kReady);
}

// The hook hears of the exit before the flag is set, so windows destroyed during that call still
// report kDestroyed; later ones do not.
void GtkShell::request_exit() {
  if (hooks_.run_event) hooks_.run_event(*this, RunEvent::kExitRequested);
  exit_requested_ = true;
  g_application_quit(g_application());
}

void GtkShell::add_action(const std::string& name, std::function<void()> activate) {
  support::GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), nullptr));
  // The signal keeps a bare pointer to the callback. Held by its own unique_ptr, the function
  // stays at one address when `actions_` grows.
  auto& callback =
      actions_.emplace_back(std::make_unique<std::function<void()>>(std::move(activate)));
  g_signal_connect(action.get(), "activate",
                   G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                     (*static_cast<std::function<void()>*>(data))();
                   }),
                   callback.get());
  g_action_map_add_action(G_ACTION_MAP(app_.get()), G_ACTION(action.get()));
}

// GTK reads the list up to a null pointer, so an empty `accelerators` removes the action's
// shortcuts. The prefix names the application's action map: `quit` becomes `app.quit`.
void GtkShell::set_accelerators(const std::string& action,
                                const std::vector<std::string>& accelerators) {
  std::vector<const char*> list;
  for (const auto& accelerator : accelerators) list.push_back(accelerator.c_str());
  list.push_back(nullptr);
  const std::string detailed = "app." + action;
  gtk_application_set_accels_for_action(app_.get(), detailed.c_str(), list.data());
}

std::optional<std::string> GtkShell::focused_window() {
  for (const auto& [label, window] : windows_)
    if (gtk_window_is_active(window->window)) return label;
  return std::nullopt;
}

// Does not wait for the script: no callback is given, so its value and its errors are not
// reported.
Result<void> GtkShell::run_page_script(const std::string& label, const std::string& script) {
  return with_window(label, [&script](ShellWindow& w) {
    webkit_web_view_evaluate_javascript(w.view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

// The pointer is borrowed and ends with the window's record, so it must not be kept across a
// return to the main loop.
ShellWindow* GtkShell::find(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

// The label comes from the shell's own record and the address from WebKit, not from the page's
// arguments. A view that has loaded nothing has no address and gives an empty one.
CommandReply GtkShell::handle_command(ShellWindow& sender, std::string command,
                                      nlohmann::json args) {
  const gchar* uri = webkit_web_view_get_uri(sender.view);
  CommandRequest request{sender.label, uri ? uri : "", std::move(command), std::move(args)};
  if (!hooks_.command) return CommandReply::fail("no command handler");
  return hooks_.command(*this, request);
}

void GtkShell::on_close_requested(ShellWindow& window, bool& keep_open) {
  WindowEvent event{WindowEvent::Kind::kCloseRequested};
  if (hooks_.window_event) hooks_.window_event(*this, window.label, event);
  keep_open = event.prevent_default;
}

// The label is copied and the record held in `owned` until the end, because `window` lives in the
// map entry being erased. The entry is gone before the hook runs, so a hook that lists the labels
// or reuses this one finds the window closed.
void GtkShell::on_destroyed(ShellWindow& window) {
  std::string label = window.label;
  if (window.content) g_signal_handlers_disconnect_by_data(window.content, &window);
  auto owned = std::move(windows_[label]);
  windows_.erase(label);
  if (exit_requested_) return;
  WindowEvent event{WindowEvent::Kind::kDestroyed};
  if (hooks_.window_event) hooks_.window_event(*this, label, event);
}

// Goes from look and place to view, signals and record, and shows the window last: the visual and
// the layer role must be set before GTK realizes it. `main_config` is null for windows made
// through create.
ShellWindow& GtkShell::open_window(const WindowSettings& s, const MainWindowConfig* main_config) {
  auto record = std::make_unique<ShellWindow>();
  ShellWindow& w = *record;
  w.label = s.label;
  w.shell = this;

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w.window = GTK_WINDOW(widget);
  gtk_window_set_title(w.window, main_config ? main_config->title.c_str()
                                             : std::string(context_.identity.product_name).c_str());
  gtk_window_set_default_size(w.window, s.width, s.height);
  gtk_window_set_decorated(w.window, s.decorations);
  gtk_window_set_keep_above(w.window, s.always_on_top);
  gtk_window_set_skip_taskbar_hint(w.window, s.skip_taskbar);
  gtk_window_set_skip_pager_hint(w.window, s.skip_taskbar);
  gtk_window_set_focus_on_map(w.window, s.focus);
  gtk_window_set_resizable(w.window, main_config ? main_config->resizable : TRUE);
  // GTK draws a shadow only around client-side decorations, so a frameless window has none either
  // way, and a transparent one (the dashboard) has it off in the chrome's CSS above.
  if (!s.shadow)
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "quenbry-shadowless");
  if (s.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
      gtk_widget_set_visual(widget, rgba);
    gtk_widget_set_app_paintable(widget, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "quenbry-transparent");
  }
  // The main window never becomes a layer surface, even with `always_on_top`. A layer surface gets
  // its place from its LayerWidget, so GTK's centring and moving are skipped for it.
  const bool layer = layer_widgets_ && s.always_on_top && !main_config;
  if (s.center && !layer) {
    // Centring wins over coordinates, and one coordinate without the other moves nothing.
    gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
  } else if (s.x && s.y && !layer) {
    gtk_window_move(w.window, *s.x, *s.y);
  }

  w.view = create_web_view(w, s.transparent);
  GtkWidget* view = GTK_WIDGET(w.view);
  if (layer) {
    GdkMonitor* monitor = widget_monitor();
    // On an output that starts at x 1920 and is 1920 wide, a widget 300 wide without a place goes
    // to x 3540. The two coordinates fall back separately.
    GdkRectangle output{};
    if (monitor) gdk_monitor_get_geometry(monitor, &output);
    // Without a place: the output's top-right corner.
    w.layer = std::make_unique<LayerWidget>(w.window, view, monitor,
                                            s.x.value_or(output.x + output.width - s.width),
                                            s.y.value_or(output.y), s.width, s.height);
  }
  if (main_config && main_config->overlay_title_bar && s.decorations) {
    // An invisible title bar keeps the client-side frame; the buttons float over the page.
    GtkWidget* no_title = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The show_all at the end would otherwise bring up the empty box as a title bar.
    gtk_widget_set_no_show_all(no_title, TRUE);
    gtk_window_set_titlebar(w.window, no_title);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), view);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), overlay_title_bar());
    gtk_container_add(GTK_CONTAINER(widget), overlay);
  } else {
    gtk_container_add(GTK_CONTAINER(widget), view);
  }
  if (main_config)
    gtk_widget_set_size_request(view, main_config->min_width, main_config->min_height);

  // The record has its own allocation, so these pointers to it stay valid when its owner moves
  // into the map below.
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), &w);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), &w);
  // Application shortcuts reach windows that belong to the application.
  gtk_window_set_application(w.window, app_.get());

  std::string uri = std::string(kShellOrigin) + "/" + s.page;
  webkit_web_view_load_uri(w.view, uri.c_str());
  windows_[w.label] = std::move(record);
  gtk_widget_show_all(widget);
  return w;
}

// Widgets open on the main window's output. Without a realized main window the primary monitor is
// taken; GDK names none on Wayland, so the first monitor is the last resort.
GdkMonitor* GtkShell::widget_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  ShellWindow* main = find(context_.main_window.window.label);
  GdkWindow* main_surface = main ? gtk_widget_get_window(GTK_WIDGET(main->window)) : nullptr;
  if (GdkMonitor* monitor =
          main_surface ? gdk_display_get_monitor_at_window(display, main_surface) : nullptr)
    return monitor;
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_monitor(display, 0);
}

Result<void> GtkShell::create(const WindowSettings& settings) {
  // A second window under the same label would replace the first one's record while GTK's signals
  // still pointed to it, so a taken label is refused.
  if (find(settings.label))
    return fail("a window with label `" + settings.label + "` already exists");
  try {
    open_window(settings, nullptr);
  } catch (const std::exception& e) {
    return fail(std::string("failed to create window: ") + e.what());
  }
  return {};
}

std::vector<std::string> GtkShell::labels() {
  std::vector<std::string> out;
  for (const auto& [label, window] : windows_) out.push_back(label);
  return out;
}

Result<void> GtkShell::show(const std::string& label) {
  return with_window(label, [](ShellWindow& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

Result<void> GtkShell::focus(const std::string& label) {
  return with_window(label, [](ShellWindow& w) {
    gtk_window_present_with_time(w.window, server_time(w.window));
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
  });
}

Result<void> GtkShell::hide(const std::string& label) {
  return with_window(label, [](ShellWindow& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

Result<void> GtkShell::close(const std::string& label) {
  return with_window(label, [this](ShellWindow& w) {
    // Later, so that a page closing its own window gets its answer first.
    using Request = std::pair<GtkShell*, std::string>;
    // The request holds a label, not the window, and looks it up again when it runs: a window gone
    // by then is skipped. gtk_window_close takes the delete-event path, so the window event hook
    // can still keep the window open.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
          const auto& [shell, target_label] = *static_cast<Request*>(data);
          if (ShellWindow* target = shell->find(target_label)) gtk_window_close(target->window);
          return G_SOURCE_REMOVE;
        },
        std::make_unique<Request>(this, w.label).release(), support::destroy_released<Request>);
  });
}

Result<void> GtkShell::start_dragging(const std::string& label) {
  return with_window(label, [](ShellWindow& w) -> Result<void> {
    // The compositor moves no layer surface: the widget follows the pointer itself.
    if (w.layer) return w.layer->start_drag();
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w.window)));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail(std::string("no pointer device"));
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Passes button 1 and the pointer's root position, from which the window manager carries the
    // move on.
    gtk_window_begin_move_drag(w.window, 1, x, y, GDK_CURRENT_TIME);
    return {};
  });
}

Result<void> GtkShell::toggle_maximize(const std::string& label) {
  return with_window(label, [](ShellWindow& w) {
    if (gtk_window_is_maximized(w.window)) {
      gtk_window_unmaximize(w.window);
    } else {
      gtk_window_maximize(w.window);
    }
  });
}

Result<void> GtkShell::set_always_on_top(const std::string& label, bool value) {
  return with_window(label, [value](ShellWindow& w) {
    // GTK's hint speaks to a window manager, which does not handle layer surfaces, so a layer
    // widget gets the request itself; set_position splits the same way.
    if (w.layer) {
      w.layer->set_above(value);
    } else {
      gtk_window_set_keep_above(w.window, value);
    }
  });
}

Result<void> GtkShell::set_position(const std::string& label, int x, int y) {
  return with_window(label, [x, y](ShellWindow& w) {
    if (w.layer) {
      w.layer->move_to(x, y);
    } else {
      gtk_window_move(w.window, x, y);
    }
  });
}

Result<void> GtkShell::set_skip_taskbar(const std::string& label, bool value) {
  return with_window(label, [value](ShellWindow& w) {
    // The pager hint follows the taskbar hint, as in open_window, so the window is listed in both
    // or in neither.
    gtk_window_set_skip_taskbar_hint(w.window, value);
    gtk_window_set_skip_pager_hint(w.window, value);
  });
}

Result<void> GtkShell::menu_opened(const std::string& label) {
  // Other windows have the keyboard as any window does.
  return with_window(label, [](ShellWindow& w) {
    if (w.layer) w.layer->keyboard_for_menu();
  });
}

Result<void> GtkShell::menu_closed(const std::string& label) {
  // Only a layer surface took the keyboard for the menu.
  return with_window(label, [](ShellWindow& w) {
    if (w.layer) w.layer->keyboard_off();
  });
}

Result<BlurredStill> GtkShell::blurred_still(const std::string& label) {
  ShellWindow* w = find(label);
  if (!w) return fail("window not found: " + label);
  return gtk::blurred_view_still(w->view);
}

// Null before the main window opens and after it is destroyed, so callers must check at each use.
WebKitWebView* GtkShell::process_host_view() {
  ShellWindow* main = find(context_.main_window.window.label);
  return main ? main->view : nullptr;
}

// The hook names the window by label; no hook, or a label without a window, gives null, which
// on_create_web_view hands on to WebKit.
WebKitWebView* GtkShell::view_for_automation() {
  if (!hooks_.automation_window) return nullptr;
  ShellWindow* window = find(hooks_.automation_window(*this));
  return window ? window->view : nullptr;
}

}  // namespace quenbry::gtk

namespace quenbry {

std::unique_ptr<Application> build_application(AppContext context, AppHooks hooks) {
  return std::make_unique<gtk::GtkShell>(std::move(context), std::move(hooks));
}

}  // namespace quenbry
