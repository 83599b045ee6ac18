#include "commands/command_router.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "commands/open_provider_app.h"
#include "desktop/desktop_integration.h"
#include "permissions/permissions.h"

namespace quenbry {
namespace {

constexpr std::size_t kMaxLabelLength = 128;
constexpr std::size_t kMaxPageLength = 2048;
constexpr double kMaxWindowSide = 16384;
constexpr double kMaxCoordinate = 65536;

std::string arg_error(std::string_view command, std::string_view name, std::string_view expected) {
  return "invalid args `" + std::string(name) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

// Reads untrusted arguments; each reader answers the value or the error the page receives.
class Args {
 public:
  Args(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  const nlohmann::json* find(std::string_view name) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(name);
    return it == args_.end() || it->is_null() ? nullptr : &*it;
  }

  Result<std::string> label(std::string_view fallback) const {
    if (!find("label")) return std::string(fallback);
    return string("label", kMaxLabelLength);
  }

  Result<std::string> string(std::string_view name, std::size_t max_length) const {
    const auto* value = find(name);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().size() > max_length)
      return invalid(name, "a string");
    return value->get<std::string>();
  }

  Result<bool> boolean(std::string_view name, bool fallback) const {
    const auto* value = find(name);
    if (!value) return fallback;
    if (!value->is_boolean()) return invalid(name, "a boolean");
    return value->get<bool>();
  }

  Result<bool> required_boolean(std::string_view name) const {
    const auto* value = find(name);
    if (!value || !value->is_boolean()) return invalid(name, "a boolean");
    return value->get<bool>();
  }

  Result<std::optional<int>> number(std::string_view name, double min, double max) const {
    const auto* value = find(name);
    if (!value) return std::optional<int>();
    if (!value->is_number()) return invalid(name, "a number");
    double v = value->get<double>();
    if (!std::isfinite(v) || v < min || v > max) return invalid(name, "a number in range");
    return std::optional<int>(static_cast<int>(std::lround(v)));
  }

 private:
  support::Error invalid(std::string_view name, std::string_view expected) const {
    return fail(arg_error(command_, name, expected));
  }

  std::string_view command_;
  const nlohmann::json& args_;
};

bool is_valid_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelLength) return false;
  for (unsigned char c : label)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == '/' || c == ':')) return false;
  return true;
}

// A page of our own origin: a relative path, no scheme, no authority.
bool is_valid_page(std::string_view page) {
  if (page.empty() || page.size() > kMaxPageLength || page.starts_with("//")) return false;
  auto colon = page.find(':');
  auto first_delimiter = page.find_first_of("/?#");
  return colon == std::string_view::npos || (first_delimiter != std::string_view::npos && first_delimiter < colon);
}

CommandReply from(const Result<void>& done) {
  return done ? CommandReply::ok() : CommandReply::fail(done.error());
}

template <typename T>
CommandReply refused(const Result<T>& failed) {
  return CommandReply::fail(failed.error());
}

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

Result<WindowSettings> window_settings(const Args& args) {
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
    s.*member = at.value();
  }
  return s;
}

using Handler = std::function<CommandReply(const Args&, const CommandRequest&, CommandServices&)>;

// The window commands that take only a label, the sender's own by default.
Handler on_labelled_window(Result<void> (WindowService::*action)(const std::string&)) {
  return [action](const Args& a, const CommandRequest& r, CommandServices& s) {
    const auto label = a.label(r.label);
    if (!label) return refused(label);
    return from((s.windows.*action)(label.value()));
  };
}

// Hands a parsed request to the desktop integration, or answers the parse error.
template <typename Request>
CommandReply to_desktop(const Result<Request>& parsed, CommandServices& s,
                        void (DesktopIntegration::*deliver)(const Request&)) {
  if (!parsed) return refused(parsed);
  if (s.integration == nullptr) return CommandReply::fail("the desktop integration is not ready");
  (s.integration->*deliver)(parsed.value());
  return CommandReply::ok();
}

struct Route {
  std::string_view command;
  Handler handler;
};

const std::vector<Route>& routes() {
  static const std::vector<Route> table = {
      {"open_provider_app",
       [](const Args&, const CommandRequest& r, CommandServices& s) {
         return open_provider_app(r.args, s.launcher);
       }},
      {"window:create",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         const auto settings = window_settings(a);
         if (!settings) return refused(settings);
         return from(s.windows.create(settings.value()));
       }},
      {"window:list",
       [](const Args&, const CommandRequest&, CommandServices& s) {
         return CommandReply::ok(s.windows.labels());
       }},
      {"window:show", on_labelled_window(&WindowService::show)},
      {"window:focus", on_labelled_window(&WindowService::focus)},
      {"window:hide", on_labelled_window(&WindowService::hide)},
      {"window:close", on_labelled_window(&WindowService::close)},
      {"window:start_dragging", on_labelled_window(&WindowService::start_dragging)},
      {"window:toggle_maximize", on_labelled_window(&WindowService::toggle_maximize)},
      {"window:set_always_on_top",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         const auto label = a.label(r.label);
         if (!label) return refused(label);
         const auto value = a.boolean("value", false);
         if (!value) return refused(value);
         return from(s.windows.set_always_on_top(label.value(), value.value()));
       }},
      {"window:set_position",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         const auto x = a.number("x", -kMaxCoordinate, kMaxCoordinate);
         if (!x) return refused(x);
         const auto y = a.number("y", -kMaxCoordinate, kMaxCoordinate);
         if (!y) return refused(y);
         if (!x.value() || !y.value())
           return CommandReply::fail(
               "invalid args for command `window:set_position`: expected x and y");
         const auto label = a.label(r.label);
         if (!label) return refused(label);
         return from(s.windows.set_position(label.value(), *x.value(), *y.value()));
       }},
      {"opener:open_url",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         const auto url = a.string("url", kMaxPageLength);
         if (!url) return refused(url);
         return from(s.opener.open_url(url.value()));
       }},
      {"desktop:get_launch_at_login",
       [](const Args&, const CommandRequest&, CommandServices& s) {
         const LaunchAtLogin state = s.desktop.launch_at_login();
         return CommandReply::ok({{"enabled", state.enabled}, {"installed", state.installed}});
       }},
      {"desktop:set_launch_at_login",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         const auto value = a.required_boolean("value");
         if (!value) return refused(value);
         return from(s.desktop.set_launch_at_login(value.value()));
       }},
      {"desktop:set_show_in_taskbar",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         const auto value = a.required_boolean("value");
         if (!value) return refused(value);
         return from(s.windows.set_skip_taskbar("main", !value.value()));
       }},
      {"status:update",
       [](const Args&, const CommandRequest& r, CommandServices& s) {
         return to_desktop(parse_status_update(r.args), s, &DesktopIntegration::show_status);
       }},
      {"alert:notify",
       [](const Args&, const CommandRequest& r, CommandServices& s) {
         return to_desktop(parse_alert(r.args), s, &DesktopIntegration::alert);
       }},
      {"opener:reveal",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         const auto path = a.string("path", 4096);
         if (!path) return refused(path);
         return from(s.opener.reveal(path.value()));
       }},
  };
  return table;
}

}  // namespace

CommandReply dispatch_command(const CommandRequest& request, CommandServices& services) {
  if (auto refusal = refusal_for(request.label, request.page_uri, request.command, request.args))
    return CommandReply::fail(*refusal);
  for (const auto& route : routes()) {
    if (route.command != request.command) continue;
    // Handlers answer their errors; this only keeps a library's exception (out of memory)
    // from unwinding through GTK's C frames.
    try {
      return route.handler(Args(request.command, request.args), request, services);
    } catch (const std::exception& e) {
      return CommandReply::fail(e.what());
    }
  }
  return CommandReply::fail("unknown command: " + request.command);
}

}  // namespace quenbry
