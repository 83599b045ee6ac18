/*
 * Turns a command sent by a page into a call on one of the shell's services and answers with a
 * reply. dispatch_command looks the name up in a fixed table, has check_sender decide on the
 * sender, and then runs the row's handler. Handlers read their arguments through CommandArgs,
 * return at the first bad one, and call a service once the arguments they read have passed.
 * Results and errors both end up as a CommandReply through from() and refused().
 */
#include "commands/command_router.h"

#include <glib.h>

#include <cctype>
#include <optional>
#include <span>

#include "commands/open_provider_app.h"
#include "commands/window_actions.h"
#include "common/command_args.h"
#include "common/window_labels.h"
#include "desktop/desktop_integration.h"
#include "native/gobject_ptr.h"
#include "permissions/permissions.h"

namespace quenbry {
namespace {

constexpr std::size_t kMaxLabelLength = 128;
constexpr std::size_t kMaxPageLength = 2048;
constexpr std::size_t kMaxPathLength = 4096;
constexpr double kMaxWindowSide = 16384;
constexpr double kMaxCoordinate = 65536;

// The loop takes unsigned char because std::isalnum is undefined for negative values, which bytes
// above 127 have where plain char is signed.
bool is_valid_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelLength) return false;
  for (unsigned char c : label)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '/' || c == ':')) return false;
  return true;
}

// A page of our own origin: a relative path, no scheme, no authority.
bool is_valid_page(std::string_view page) {
  if (page.empty() || page.size() > kMaxPageLength || page.starts_with("//")) return false;
  // A colon marks a scheme unless a `/`, `?` or `#` comes before it. `mailto:x` has no such
  // delimiter and is refused; in `index.html?t=10:30` the `?` at 10 precedes the colon at 15, so
  // it passes. A leading `//` would name another host and is turned away above.
  auto colon = page.find(':');
  auto first_delimiter = page.find_first_of("/?#");
  return colon == std::string_view::npos ||
         (first_delimiter != std::string_view::npos && first_delimiter < colon);
}

CommandReply from(const Result<void>& done) {
  return done ? CommandReply::ok() : CommandReply::fail(done.error());
}

// Carries the error of a Result whose value type differs from the reply's, so a handler can return
// it directly.
template <typename T>
CommandReply refused(const Result<T>& failed) {
  return CommandReply::fail(failed.error());
}

CommandReply refused(support::Error error) { return CommandReply::fail(std::move(error.text)); }

// The window a command acts on: the one named, else the sender's own.
Result<std::string> target_label(const CommandArgs& args, const CommandRequest& request) {
  // A label that is present but unreadable is an error and does not fall back to the sender's
  // window.
  if (!args.find("label")) return request.label;
  return args.string("label", kMaxLabelLength);
}

// Ties an argument name to the setting it fills. Pointers to members of different types cannot
// share an array, so there is one table per type, and a new setting of a known type needs just a
// row.
template <typename Field>
struct WindowField {
  std::string_view name;
  Field WindowSettings::*member;
};
constexpr WindowField<int> kWindowSides[] = {{"width", &WindowSettings::width},
                                             {"height", &WindowSettings::height}};
constexpr WindowField<bool> kWindowFlags[] = {
    {"decorations", &WindowSettings::decorations},
    {"transparent", &WindowSettings::transparent},
    {"shadow", &WindowSettings::shadow},
    {"alwaysOnTop", &WindowSettings::always_on_top},
    {"skipTaskbar", &WindowSettings::skip_taskbar},
    {"focus", &WindowSettings::focus},
    {"center", &WindowSettings::center},
};
constexpr WindowField<std::optional<int>> kWindowCoordinates[] = {{"x", &WindowSettings::x},
                                                                  {"y", &WindowSettings::y}};

// Starts from the defaults in WindowSettings and overwrites what the page sent; label and url have
// to be given. The first bad argument ends the parse, so no partly filled settings reach the
// window service.
Result<WindowSettings> window_settings(const CommandArgs& args) {
  WindowSettings s;
  auto label = args.string("label", kMaxLabelLength);
  if (!label) return fail(label.error());
  if (!is_valid_label(label.value())) return fail("invalid window label: " + label.value());
  s.label = std::move(label.value());
  auto page = args.string("url", kMaxPageLength);
  if (!page) return fail(page.error());
  if (!is_valid_page(page.value())) return fail("invalid window url");
  s.page = std::move(page.value());
  for (const auto& [name, member] : kWindowSides) {
    const auto side = args.number(name, 1, kMaxWindowSide);
    if (!side) return fail(side.error());
    // A side that was not sent comes back empty, and value_or then keeps the default already in
    // `s`.
    s.*member = side.value().value_or(s.*member);
  }
  for (const auto& [name, member] : kWindowFlags) {
    const auto flag = args.boolean(name, s.*member);
    if (!flag) return fail(flag.error());
    s.*member = flag.value();
  }
  for (const auto& [name, member] : kWindowCoordinates) {
    const auto at = args.number(name, -kMaxCoordinate, kMaxCoordinate);
    if (!at) return fail(at.error());
    // The optional is stored as it is: a coordinate that was not sent stays empty, with no number
    // put in its place.
    s.*member = at.value();
  }
  return s;
}

using Handler = CommandReply (*)(const CommandArgs&, const CommandRequest&, CommandServices&);

// A window command that takes only a label, the sender's own by default.
template <Result<void> (WindowService::*action)(const std::string&)>
CommandReply on_labelled_window(const CommandArgs& a, const CommandRequest& r, CommandServices& s) {
  // The window method is a template argument and not a captured value, so each instantiation is a
  // plain function that fits the Handler pointer in the table.
  const auto label = target_label(a, r);
  if (!label) return refused(label);
  return from((s.windows.*action)(label.value()));
}

// Hands a parsed request to the desktop integration, or answers the parse error.
template <typename Request>
CommandReply to_desktop(const Result<Request>& parsed, CommandServices& s,
                        void (DesktopIntegration::*deliver)(const Request&)) {
  // The parse error comes first, so a malformed request gets the same answer whether or not the
  // integration is ready.
  if (!parsed) return refused(parsed);
  if (s.integration == nullptr) return CommandReply::fail("the desktop integration is not ready");
  (s.integration->*deliver)(parsed.value());
  // `deliver` returns nothing, so this reply says that the request was handed over, not that
  // something was shown.
  return CommandReply::ok();
}

// One row of the command table. `senders` is what dispatch_command passes to check_sender, so a
// new row has to state who may send the command before its handler can run.
struct PageCommand {
  std::string_view name;
  Senders senders;
  Handler handler;
};

// Every command a page may send. Nothing else reaches a handler.
constexpr PageCommand kPageCommands[] = {
    {"open_provider_app", Senders::kAnyWindow,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       // Tested apart from the read below so that a missing key gets its own message.
       if (!a.has("provider"))
         return refused(a.error("provider", "missing required key `provider`"));
       const auto provider = a.string("provider");
       if (!provider) return refused(provider);
       return open_provider_app(provider.value(), s.launcher);
     }},
    {"window:create", Senders::kPermissionSet,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       const auto settings = window_settings(a);
       if (!settings) return refused(settings);
       return from(s.windows.create(settings.value()));
     }},
    {"window:list", Senders::kPermissionSet,
     [](const CommandArgs&, const CommandRequest&, CommandServices& s) {
       return CommandReply::ok(s.windows.labels());
     }},
    {"window:show", Senders::kPermissionSet, on_labelled_window<&WindowService::show>},
    {"window:focus", Senders::kPermissionSet, on_labelled_window<&WindowService::focus>},
    {"window:hide", Senders::kPermissionSet, on_labelled_window<&WindowService::hide>},
    {"window:close", Senders::kPermissionSet, on_labelled_window<&WindowService::close>},
    {kStartDraggingCommand, Senders::kPermissionSet,
     on_labelled_window<&WindowService::start_dragging>},
    {kToggleMaximizeCommand, Senders::kPermissionSet,
     on_labelled_window<&WindowService::toggle_maximize>},
    {"window:menu_opened", Senders::kPermissionSet,
     on_labelled_window<&WindowService::menu_opened>},
    {"window:menu_closed", Senders::kPermissionSet,
     on_labelled_window<&WindowService::menu_closed>},
    {"window:set_always_on_top", Senders::kPermissionSet,
     [](const CommandArgs& a, const CommandRequest& r, CommandServices& s) {
       const auto label = target_label(a, r);
       if (!label) return refused(label);
       const auto value = a.boolean("value", false);
       if (!value) return refused(value);
       return from(s.windows.set_always_on_top(label.value(), value.value()));
     }},
    {"window:set_position", Senders::kPermissionSet,
     [](const CommandArgs& a, const CommandRequest& r, CommandServices& s) {
       const auto x = a.number("x", -kMaxCoordinate, kMaxCoordinate);
       if (!x) return refused(x);
       const auto y = a.number("y", -kMaxCoordinate, kMaxCoordinate);
       if (!y) return refused(y);
       // number() accepts a missing argument and gives an empty optional, so the checks above let
       // `x` alone through. Both are needed here, and the dereference below relies on this test.
       if (!x.value() || !y.value()) return refused(a.invalid("x and y"));
       const auto label = target_label(a, r);
       if (!label) return refused(label);
       return from(s.windows.set_position(label.value(), *x.value(), *y.value()));
     }},
    {"dashboard:show", Senders::kPermissionSet,
     [](const CommandArgs&, const CommandRequest&, CommandServices& s) {
       return from(show_dashboard(s.windows));
     }},
    {"opener:open_url", Senders::kPermissionSet,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       // Looked at raw first, so a missing url, one that is not a string and one that
       // is_openable_url turns down all get the same reply. An overlong one passes on to the
       // length check and gets that error.
       const auto* url = a.find("url");
       if (!url || !url->is_string() || !is_openable_url(url->get_ref<const std::string&>()))
         return CommandReply::fail("opener:open_url: url not allowed");
       const auto checked = a.string("url", kMaxPageLength);
       if (!checked) return refused(checked);
       return from(s.opener.open_url(checked.value()));
     }},
    {"opener:reveal", Senders::kPermissionSet,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       const auto path = a.string("path", kMaxPathLength);
       if (!path) return refused(path);
       return from(s.opener.reveal(path.value()));
     }},
    {"desktop:get_launch_at_login", Senders::kDashboard,
     [](const CommandArgs&, const CommandRequest&, CommandServices& s) {
       const LaunchAtLogin state = s.desktop.launch_at_login();
       return CommandReply::ok({{"enabled", state.enabled}, {"installed", state.installed}});
     }},
    {"desktop:set_launch_at_login", Senders::kDashboard,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       const auto value = a.boolean("value");
       if (!value) return refused(value);
       return from(s.desktop.set_launch_at_login(value.value()));
     }},
    {"desktop:set_show_in_taskbar", Senders::kDashboard,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       const auto value = a.boolean("value");
       if (!value) return refused(value);
       // The page says "show" and the window service takes "skip", hence the negation: true
       // becomes a skip of false. The window is named by constant, so a label in the arguments has
       // no effect.
       return from(s.windows.set_skip_taskbar(std::string(kDashboardLabel), !value.value()));
     }},
    {"window:blurred_still", Senders::kDashboard,
     [](const CommandArgs&, const CommandRequest& r, CommandServices& s) {
       // Takes the sender's own label and reads no arguments, so a page cannot ask for another
       // window's picture here.
       const auto still = s.windows.blurred_still(r.label);
       if (!still) return refused(still);
       const BlurredStill& picture = still.value();
       // The pixels are raw bytes and go into the JSON reply as base64, which turns 3 bytes into 4
       // characters: 3000 bytes become 4000. GCharPtr holds GLib's string while the reply is
       // built.
       const support::GCharPtr rgba(g_base64_encode(picture.rgba.data(), picture.rgba.size()));
       return CommandReply::ok(
           {{"width", picture.width}, {"height", picture.height}, {"rgba", rgba.get()}});
     }},
    {"status:update", Senders::kDashboard,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       return to_desktop(parse_status_update(a), s, &DesktopIntegration::show_status);
     }},
    {"alert:notify", Senders::kDashboard,
     [](const CommandArgs& a, const CommandRequest&, CommandServices& s) {
       return to_desktop(parse_alert(a), s, &DesktopIntegration::alert);
     }},
};

// Exact, case-sensitive match; an unknown name gives nullptr, which dispatch_command has to handle
// before using the row.
const PageCommand* find_command(std::string_view name) {
  for (const auto& command : kPageCommands)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

CommandReply dispatch_command(const CommandRequest& request, CommandServices& services) {
  const PageCommand* command = find_command(request.command);
  // `command` may be null here, and an unknown name is passed on as nullopt. The dereference below
  // depends on check_sender refusing that case, so the check must stay ahead of it.
  const auto permitted = check_sender(request.label, request.page_uri, request.command,
                                      command ? std::optional(command->senders) : std::nullopt);
  if (!permitted) return refused(permitted);
  // Handlers answer their errors; this only keeps a library's exception (out of memory)
  // from unwinding through GTK's C frames.
  try {
    // CommandArgs gets the name from the table row, which has static storage, and not the string
    // in the request.
    return command->handler(CommandArgs(command->name, request.args), request, services);
  } catch (const std::exception& e) {
    return CommandReply::fail(e.what());
  }
}

}  // namespace quenbry
