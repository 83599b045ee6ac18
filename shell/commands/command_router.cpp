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

struct ArgumentError {
  std::string message;
};

std::string arg_error(std::string_view command, std::string_view name, std::string_view expected) {
  return "invalid args `" + std::string(name) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

class Args {
 public:
  Args(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  const nlohmann::json* find(std::string_view name) const {
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(name);
    return it == args_.end() || it->is_null() ? nullptr : &*it;
  }

  std::string label(std::string_view fallback) const {
    const auto* value = find("label");
    if (!value) return std::string(fallback);
    return string("label", kMaxLabelLength);
  }

  std::string string(std::string_view name, std::size_t max_length) const {
    const auto* value = find(name);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().size() > max_length)
      throw ArgumentError{arg_error(command_, name, "a string")};
    return value->get<std::string>();
  }

  bool boolean(std::string_view name, bool fallback) const {
    const auto* value = find(name);
    if (!value) return fallback;
    if (!value->is_boolean()) throw ArgumentError{arg_error(command_, name, "a boolean")};
    return value->get<bool>();
  }

  bool required_boolean(std::string_view name) const {
    const auto* value = find(name);
    if (!value || !value->is_boolean()) throw ArgumentError{arg_error(command_, name, "a boolean")};
    return value->get<bool>();
  }

  std::optional<int> number(std::string_view name, double min, double max) const {
    const auto* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw ArgumentError{arg_error(command_, name, "a number")};
    double v = value->get<double>();
    if (!std::isfinite(v) || v < min || v > max)
      throw ArgumentError{arg_error(command_, name, "a number in range")};
    return static_cast<int>(std::lround(v));
  }

 private:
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

CommandReply from(WindowError error) {
  return error ? CommandReply::fail(*error) : CommandReply::ok();
}

WindowSettings window_settings(const Args& args) {
  WindowSettings s;
  s.label = args.string("label", kMaxLabelLength);
  if (!is_valid_label(s.label)) throw ArgumentError{"invalid window label: " + s.label};
  s.page = args.string("url", kMaxPageLength);
  if (!is_valid_page(s.page)) throw ArgumentError{"invalid window url"};
  s.width = args.number("width", 1, kMaxWindowSide).value_or(s.width);
  s.height = args.number("height", 1, kMaxWindowSide).value_or(s.height);
  s.decorations = args.boolean("decorations", s.decorations);
  s.transparent = args.boolean("transparent", s.transparent);
  s.shadow = args.boolean("shadow", s.shadow);
  s.always_on_top = args.boolean("alwaysOnTop", s.always_on_top);
  s.skip_taskbar = args.boolean("skipTaskbar", s.skip_taskbar);
  s.focus = args.boolean("focus", s.focus);
  s.center = args.boolean("center", s.center);
  s.x = args.number("x", -kMaxCoordinate, kMaxCoordinate);
  s.y = args.number("y", -kMaxCoordinate, kMaxCoordinate);
  return s;
}

using Handler = std::function<CommandReply(const Args&, const CommandRequest&, CommandServices&)>;

// Hands a parsed request to the desktop integration, or answers the parse error.
template <typename Request>
CommandReply to_desktop(const std::variant<Request, std::string>& parsed, CommandServices& s,
                        void (DesktopIntegration::*deliver)(const Request&)) {
  if (const auto* error = std::get_if<std::string>(&parsed)) return CommandReply::fail(*error);
  if (s.integration == nullptr) return CommandReply::fail("the desktop integration is not ready");
  (s.integration->*deliver)(std::get<Request>(parsed));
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
         return from(s.windows.create(window_settings(a)));
       }},
      {"window:list",
       [](const Args&, const CommandRequest&, CommandServices& s) {
         return CommandReply::ok(s.windows.labels());
       }},
      {"window:show",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.show(a.label(r.label)));
       }},
      {"window:focus",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.focus(a.label(r.label)));
       }},
      {"window:hide",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.hide(a.label(r.label)));
       }},
      {"window:close",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.close(a.label(r.label)));
       }},
      {"window:start_dragging",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.start_dragging(a.label(r.label)));
       }},
      {"window:toggle_maximize",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.toggle_maximize(a.label(r.label)));
       }},
      {"window:set_always_on_top",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         return from(s.windows.set_always_on_top(a.label(r.label), a.boolean("value", false)));
       }},
      {"window:set_position",
       [](const Args& a, const CommandRequest& r, CommandServices& s) {
         auto x = a.number("x", -kMaxCoordinate, kMaxCoordinate);
         auto y = a.number("y", -kMaxCoordinate, kMaxCoordinate);
         if (!x || !y) throw ArgumentError{"invalid args for command `window:set_position`: expected x and y"};
         return from(s.windows.set_position(a.label(r.label), *x, *y));
       }},
      {"opener:open_url",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         return from(s.opener.open_url(a.string("url", kMaxPageLength)));
       }},
      {"desktop:get_launch_at_login",
       [](const Args&, const CommandRequest&, CommandServices& s) {
         const LaunchAtLogin state = s.desktop.launch_at_login();
         return CommandReply::ok({{"enabled", state.enabled}, {"installed", state.installed}});
       }},
      {"desktop:set_launch_at_login",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         return from(s.desktop.set_launch_at_login(a.required_boolean("value")));
       }},
      {"desktop:set_show_in_taskbar",
       [](const Args& a, const CommandRequest&, CommandServices& s) {
         return from(s.windows.set_skip_taskbar("main", !a.required_boolean("value")));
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
         return from(s.opener.reveal(a.string("path", 4096)));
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
    try {
      return route.handler(Args(request.command, request.args), request, services);
    } catch (const ArgumentError& e) {
      return CommandReply::fail(e.message);
    } catch (const std::exception& e) {
      return CommandReply::fail(e.what());
    }
  }
  return CommandReply::fail("unknown command: " + request.command);
}

}  // namespace quenbry
