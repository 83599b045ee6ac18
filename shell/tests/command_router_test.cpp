/*
 * Drives the command router with requests as a page would send them and checks both the reply and
 * what reached the services behind it. One recorder implements the window, opener, launcher and
 * settings interfaces and logs calls as short strings, so a refused request shows as a failed
 * reply with an empty log and an allowed one as an exact, ordered list. Permission is decided by
 * the window's label, the page's origin and the command; the arguments are then checked before a
 * handler acts.
 */
#include "commands/command_router.h"

#include <gtest/gtest.h>

#include "commands/window_actions.h"
#include "desktop/desktop_integration.h"
#include "permissions/permissions.h"
#include "platform/app_launcher.h"

namespace quenbry {
namespace {

using nlohmann::json;

// Records every call that reaches a handler.
class RecordingServices : public WindowService,
                          public UrlOpener,
                          public AppLauncher,
                          public DesktopSettings {
 public:
  std::vector<std::string> calls;
  // The log keeps only the label of a created window; the full settings stay here for the test
  // that checks them one by one.
  std::optional<WindowSettings> created;
  // What the window list answers. Tests change it to decide which widgets count as open; creating
  // or closing a window does not touch it.
  std::vector<std::string> open_labels{"main"};

  Result<void> create(const WindowSettings& s) override {
    calls.push_back("create " + s.label);
    created = s;
    return {};
  }
  std::vector<std::string> labels() override {
    calls.push_back("list");
    return open_labels;
  }
  Result<void> show(const std::string& l) override { return record("show", l); }
  Result<void> focus(const std::string& l) override { return record("focus", l); }
  Result<void> hide(const std::string& l) override { return record("hide", l); }
  Result<void> close(const std::string& l) override { return record("close", l); }
  Result<void> start_dragging(const std::string& l) override { return record("drag", l); }
  Result<void> toggle_maximize(const std::string& l) override { return record("maximize", l); }
  Result<void> set_always_on_top(const std::string& l, bool v) override {
    // The value goes into the verb, so a flag passed the wrong way round changes the logged
    // string.
    return record(v ? "above" : "not-above", l);
  }
  Result<void> set_position(const std::string& l, int x, int y) override {
    return record("move " + std::to_string(x) + "," + std::to_string(y), l);
  }
  Result<void> open_url(const std::string& url) override { return record("open", url); }
  Result<void> reveal(const std::string& path) override { return record("reveal", path); }
  // Only the name is logged; the second argument is left out of the comparison.
  Result<void> launch(const std::string& name, const std::string&) override {
    calls.push_back("launch " + name);
    return {};
  }
  Result<void> set_skip_taskbar(const std::string& l, bool v) override {
    return record(v ? "skip-taskbar" : "in-taskbar", l);
  }
  Result<void> menu_opened(const std::string& l) override { return record("menu-opened", l); }
  Result<void> menu_closed(const std::string& l) override { return record("menu-closed", l); }
  Result<BlurredStill> blurred_still(const std::string& l) override {
    calls.push_back("still " + l);
    // Two pixels of four bytes each, with values that all differ, so a lost or reordered byte
    // would change the Base64 text the router test expects.
    return BlurredStill{2, 1, {1, 2, 3, 255, 4, 5, 6, 128}};
  }
  LaunchAtLogin launch_at_login() override {
    calls.push_back("get login");
    // The two flags differ on purpose: enabled is true and installed false, so a reply that
    // swapped them would not match.
    return {true, false};
  }
  Result<void> set_launch_at_login(bool v) override {
    calls.push_back(v ? "login on" : "login off");
    return {};
  }

 private:
  Result<void> record(const std::string& what, const std::string& target) {
    calls.push_back(what + " " + target);
    return {};
  }
};

constexpr const char* kOwnPage = "quenbry://localhost/index.html";

CommandReply send(RecordingServices& s, std::string label, std::string uri, std::string cmd,
                  json args) {
  // The one recorder fills all four service slots. The desktop integration is left unset, so
  // status and alert requests sent through this helper fail.
  CommandServices services{s, s, s, s};
  return dispatch_command({std::move(label), std::move(uri), std::move(cmd), std::move(args)},
                          services);
}

TEST(Permissions, LabelsAndOrigins) {
  EXPECT_TRUE(label_has_permission_set("main"));
  EXPECT_TRUE(label_has_permission_set("widget-codex"));
  // The prefix alone is enough; nothing has to follow the hyphen.
  EXPECT_TRUE(label_has_permission_set("widget-"));
  // The comparison is case-sensitive, and main must be the whole label, so main2 and mainwindow do
  // not pass by sharing its beginning.
  for (const char* label : {"Main", "main2", "mainwindow", "Widget-codex", "other", ""})
    EXPECT_FALSE(label_has_permission_set(label)) << label;

  EXPECT_TRUE(is_own_origin("quenbry://localhost"));
  EXPECT_TRUE(is_own_origin("quenbry://localhost/widget.html?orb=x"));
  // A plain prefix test would let the first two through: after localhost the address must end or
  // go on with a slash.
  for (const char* uri : {"quenbry://localhost.evil.com/", "quenbry://localhostx",
                          "http://localhost/", "https://example.com/", "about:blank", ""})
    EXPECT_FALSE(is_own_origin(uri)) << uri;

  // What the opener command and a clicked link may hand to the system.
  for (const char* url : {"https://example.com/", "http://127.0.0.1/", "mailto:a@b.c", "tel:+1"})
    EXPECT_TRUE(is_openable_url(url)) << url;
  // Schemes are compared exactly as written, so a capitalised HTTPS or a leading space is refused
  // although a browser would accept both.
  for (const char* url :
       {"file:///etc/passwd", "ftp://example.com/", "quenbry://localhost/", "javascript:alert(1)",
        "HTTPS://example.com/", " https://example.com/", ""})
    EXPECT_FALSE(is_openable_url(url)) << url;
}

TEST(CommandRouter, RefusedRequestsNeverReachAHandler) {
  struct Case {
    const char* label;
    const char* uri;
    const char* cmd;
    json args;
  };
  // Rows are built so that one thing is wrong at a time. The first has valid arguments and the
  // right origin, for example, so only its label can be the reason for the refusal.
  const Case refused[] = {
      {"other", kOwnPage, "window:create", {{"label", "widget-x"}, {"url", "widget.html"}}},
      {"Main", kOwnPage, "window:list", json::object()},
      {"main", "https://evil.example/", "window:list", json::object()},
      {"main", "https://evil.example/", "open_provider_app", {{"provider", "claude"}}},
      {"main", kOwnPage, "opener:open_url", {{"url", "ftp://example.com/file"}}},
      {"main", kOwnPage, "opener:open_url", {{"url", "file:///etc/passwd"}}},
      {"main", kOwnPage, "window:eval", json::object()},
      {"main", kOwnPage, "plugin:fs|read", json::object()},
      // What acts on the desktop is for the dashboard alone, with a real boolean.
      {"widget-codex", kOwnPage, "desktop:set_launch_at_login", {{"value", true}}},
      {"widget-codex", kOwnPage, "desktop:get_launch_at_login", json::object()},
      {"other", kOwnPage, "desktop:set_show_in_taskbar", {{"value", true}}},
      {"main", kOwnPage, "desktop:set_launch_at_login", {{"value", "true"}}},
      {"main", kOwnPage, "desktop:set_launch_at_login", json::object()},
      {"main", kOwnPage, "desktop:set_show_in_taskbar", {{"value", 1}}},
      {"other", kOwnPage, "dashboard:show", json::object()},
      {"other", kOwnPage, "window:menu_opened", json::object()},
      {"other", kOwnPage, "window:menu_closed", json::object()},
      // Only the dashboard opens panels over its own picture.
      {"widget-codex", kOwnPage, "window:blurred_still", json::object()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.label) + " " + c.uri + " " + c.cmd);
    // A fresh recorder for each row, so an empty log speaks for that row alone.
    RecordingServices s;
    CommandReply reply = send(s, c.label, c.uri, c.cmd, c.args);
    EXPECT_TRUE(reply.failed());
    // A failed reply is not enough: a handler might have acted before the error was made, and the
    // log would show it.
    EXPECT_TRUE(s.calls.empty());
  }
}

TEST(CommandRouter, AllowedRequestsReachTheirHandlers) {
  // One recorder serves the whole test, because the comparison at the end also checks the order of
  // the calls.
  RecordingServices s;
  EXPECT_FALSE(send(s, "widget-codex", "quenbry://localhost/widget.html?orb=codex", "window:create",
                    {{"label", "widget-claude"}, {"url", "widget.html?orb=claude"}})
                   .failed());
  auto list = send(s, "main", kOwnPage, "window:list", json::object());
  EXPECT_EQ(list.value, json::array({"main"}));
  // Operations on the current window default to the sender's own label.
  EXPECT_FALSE(send(s, "widget-codex", kOwnPage, "window:start_dragging", json::object()).failed());
  // A widget may name its own label outright, with the same effect as leaving it out.
  EXPECT_FALSE(
      send(s, "widget-codex", kOwnPage, "window:close", {{"label", "widget-codex"}}).failed());
  EXPECT_FALSE(
      send(s, "main", kOwnPage, "window:set_position", {{"label", "main"}, {"x", 3}, {"y", -4}})
          .failed());
  EXPECT_FALSE(send(s, "main", kOwnPage, "opener:open_url", {{"url", "mailto:a@b.c"}}).failed());
  // Any label may run the program's own command.
  EXPECT_FALSE(send(s, "other", kOwnPage, "open_provider_app", {{"provider", "codex"}}).failed());
  // The widget's "Open dashboard" is one request; its menu takes the keyboard and gives it back.
  EXPECT_FALSE(send(s, "widget-codex", kOwnPage, "dashboard:show", json::object()).failed());
  EXPECT_FALSE(send(s, "widget-codex", kOwnPage, "window:menu_opened", json::object()).failed());
  EXPECT_FALSE(send(s, "widget-codex", kOwnPage, "window:menu_closed", json::object()).failed());
  // The dashboard's own picture, whatever label it names, as Base64 of its RGBA bytes.
  EXPECT_EQ(send(s, "main", kOwnPage, "window:blurred_still", {{"label", "widget-codex"}}).value,
            (json{{"width", 2}, {"height", 1}, {"rgba", "AQID/wQFBoA="}}));
  // Some entries differ from the request that caused them. The provider codex is launched under
  // the name Codex, dashboard:show from a widget becomes a show and a focus of main, and the still
  // is taken of main although the request named widget-codex.
  EXPECT_EQ(s.calls,
            (std::vector<std::string>{
                "create widget-claude", "list", "drag widget-codex", "close widget-codex",
                "move 3,-4 main", "open mailto:a@b.c", "launch Codex", "show main", "focus main",
                "menu-opened widget-codex", "menu-closed widget-codex", "still main"}));
}

// The status menu: an open widget is closed by the shell alone; only a missing one is asked for.
TEST(WindowActions, ToggleWidgetClosesOrAsksToOpenNeverBoth) {
  RecordingServices s;
  s.open_labels = {"main", "widget-codex"};
  std::vector<std::string> asked;
  // Stands in for the page that is asked to open a widget; it only notes the provider.
  const auto ask = [&](std::string_view provider) { asked.emplace_back(provider); };
  // With widget-codex in the list, the first toggle closes it and asks nobody. There is no
  // widget-claude, so the second asks for claude and closes nothing.
  toggle_widget(s, "codex", ask);
  toggle_widget(s, "claude", ask);
  // The list is read anew for each toggle, hence two entries, so a window closed by other means in
  // between is not mistaken for an open one.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"list", "close widget-codex", "list"}));
  EXPECT_EQ(asked, std::vector<std::string>{"claude"});
}

TEST(CommandRouter, DesktopSettingsFromTheDashboard) {
  RecordingServices s;
  EXPECT_EQ(send(s, "main", kOwnPage, "desktop:get_launch_at_login", json::object()).value,
            (json{{"enabled", true}, {"installed", false}}));
  EXPECT_FALSE(
      send(s, "main", kOwnPage, "desktop:set_launch_at_login", {{"value", false}}).failed());
  EXPECT_FALSE(
      send(s, "main", kOwnPage, "desktop:set_show_in_taskbar", {{"value", true}}).failed());
  EXPECT_FALSE(
      send(s, "main", kOwnPage, "desktop:set_show_in_taskbar", {{"value", false}}).failed());
  // The page speaks of showing in the taskbar while the service takes a skip flag, so the value is
  // inverted on the way: true must arrive as in-taskbar and false as skip-taskbar.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"get login", "login off", "in-taskbar main",
                                               "skip-taskbar main"}));
}

// Plays both the status icon and the notifier. The log is held by pointer and belongs to the test,
// so two instances can write to one list and it must outlive them both.
struct RecordingDesktop : StatusIcon, Notifier {
  std::vector<std::string>* calls;
  explicit RecordingDesktop(std::vector<std::string>* c) : calls(c) {}
  void show(const StatusView& view) override { calls->push_back("status " + view.title); }
  void notify(const AlertRequest& alert) override { calls->push_back("alert " + alert.title); }
};

TEST(CommandRouter, DesktopRequestsComeFromTheDashboardOnly) {
  std::vector<std::string> calls;
  // The integration owns its icon and its notifier separately, so each gets an instance of its
  // own.
  DesktopIntegration desktop(std::make_unique<RecordingDesktop>(&calls),
                             std::make_unique<RecordingDesktop>(&calls));
  RecordingServices s;
  // This time the last slot is filled; it holds a plain pointer, so the integration must live as
  // long as these services are used.
  CommandServices services{s, s, s, s, &desktop};
  auto send_desktop = [&](const char* label, const char* cmd, json args) {
    return dispatch_command({label, kOwnPage, cmd, std::move(args)}, services);
  };
  // An empty provider list here and an empty body below are valid; only a missing or mistyped
  // field is an error.
  const json status = {{"level", "good"}, {"title", "Quenbry"}, {"providers", json::array()}};
  const json alert = {{"id", "codex:session"}, {"title", "Codex · 5-hour: 8 % left"}, {"body", ""}};

  EXPECT_FALSE(send_desktop("main", "status:update", status).failed());
  EXPECT_FALSE(send_desktop("main", "alert:notify", alert).failed());
  EXPECT_TRUE(send_desktop("widget-codex", "status:update", status).failed());
  EXPECT_TRUE(send_desktop("widget-codex", "alert:notify", alert).failed());
  EXPECT_TRUE(send_desktop("main", "alert:notify", {{"title", "no id"}}).failed());
  // Five requests leave two entries: those from the widget and the alert without an id stopped
  // before the icon or the notifier was called.
  EXPECT_EQ(calls, (std::vector<std::string>{"status Quenbry", "alert Codex · 5-hour: 8 % left"}));

  // Before the desktop integration exists the request fails instead of vanishing.
  EXPECT_TRUE(send(s, "main", kOwnPage, "status:update", status).failed());
}

TEST(CommandRouter, CreateTakesEverySetting) {
  RecordingServices s;
  // Values are chosen against the defaults of WindowSettings, such as width 240 against 800 and
  // focus false against true, so an ignored key would leave its default behind and fail. The
  // page's camel-case keys, like alwaysOnTop, must land in the matching fields.
  json args = {{"label", "widget-codex"},
               {"url", "widget.html?orb=codex"},
               {"width", 240},
               {"height", 300},
               {"decorations", false},
               {"transparent", true},
               {"shadow", false},
               {"alwaysOnTop", true},
               {"skipTaskbar", true},
               {"focus", false},
               {"center", false},
               {"x", 1514},
               {"y", 262}};
  // Must be fatal, since the next line dereferences settings that exist only if the create call
  // arrived.
  ASSERT_FALSE(send(s, "main", kOwnPage, "window:create", args).failed());
  const WindowSettings& w = *s.created;
  EXPECT_EQ(w.page, "widget.html?orb=codex");
  EXPECT_EQ(std::tie(w.width, w.height), std::make_tuple(240, 300));
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.transparent);
  EXPECT_FALSE(w.shadow);
  EXPECT_TRUE(w.always_on_top);
  EXPECT_TRUE(w.skip_taskbar);
  EXPECT_FALSE(w.focus);
  EXPECT_FALSE(w.center);
  // An empty optional never equals a number, so this also shows that the position was set at all.
  EXPECT_EQ(w.x, 1514);
  EXPECT_EQ(w.y, 262);
}

TEST(CommandRouter, UntrustedArgumentsAnswerErrors) {
  // In nlohmann's braces a list of pairs that each begin with a string becomes an object, so real
  // arrays have to be written with json::array.
  const json bad[] = {
      "not an object",
      json::array({1, 2}),
      {{"url", "widget.html"}},                                           // no label
      {{"label", 42}, {"url", "widget.html"}},                            // wrong type
      {{"label", "widget-x"}},                                            // no page
      {{"label", "widget x"}, {"url", "widget.html"}},                    // label characters
      {{"label", std::string(10000, 'a')}, {"url", "widget.html"}},       // huge label
      {{"label", "widget-x"}, {"url", "https://evil.example/"}},          // another origin
      {{"label", "widget-x"}, {"url", "//evil.example/x"}},               // scheme-relative
      {{"label", "widget-x"}, {"url", "javascript:alert(1)"}},            // not a page
      {{"label", "widget-x"}, {"url", "widget.html"}, {"width", 1e300}},  // out of range
      {{"label", "widget-x"}, {"url", "widget.html"}, {"width", -5}},
      {{"label", "widget-x"}, {"url", "widget.html"}, {"focus", "yes"}},
      {{"label", "widget-x"}, {"url", "widget.html"}, {"x", "10"}},
  };
  for (const auto& args : bad) {
    // Cut to 80 characters because one row carries a label of 10000.
    SCOPED_TRACE(args.dump().substr(0, 80));
    RecordingServices s;
    CommandReply reply = send(s, "main", kOwnPage, "window:create", args);
    EXPECT_TRUE(reply.failed());
    EXPECT_TRUE(s.calls.empty());
  }
  RecordingServices s;
  // A position needs both coordinates; with y missing the window must not move along x alone.
  EXPECT_TRUE(send(s, "main", kOwnPage, "window:set_position", {{"x", 1}}).failed());
  // Only an absent label falls back to the sender's own. One of the wrong type is an error, or the
  // command would act on a window the page did not mean.
  EXPECT_TRUE(send(s, "main", kOwnPage, "window:show", {{"label", json::object()}}).failed());
  EXPECT_TRUE(s.calls.empty());
}

TEST(CommandRouter, OpenProviderAppNeedsAStringProvider) {
  // The first two rows lack the key, as its name is case-sensitive; the next three hold a value
  // that is not a string; in the last three the arguments are not an object at all.
  const json cases[] = {
      json::object(),
      {{"Provider", "claude"}},
      {{"provider", nullptr}},
      {{"provider", 1}},
      {{"provider", json::array({"claude"})}},
      {{"provider", {{"name", "claude"}}}},
      nullptr,
      "claude",
      json::array({"claude"}),
  };
  for (const json& args : cases) {
    SCOPED_TRACE(args.dump());
    RecordingServices s;
    const CommandReply reply = send(s, "widget-codex", kOwnPage, "open_provider_app", args);
    ASSERT_TRUE(reply.failed());
    // Only the shared beginning is compared, since the reason after it differs between a missing
    // key and a wrong type.
    EXPECT_TRUE(
        reply.error->starts_with("invalid args `provider` for command `open_provider_app`: "))
        << *reply.error;
    EXPECT_TRUE(s.calls.empty());
  }
}

// The page is told which argument was wrong, the first one read.
TEST(CommandRouter, ArgumentErrorsNameTheArgument) {
  // Rows with two bad arguments fix the order of reading: label comes before url, width before
  // focus, and focus before x. A reader that took them in another order would name a different
  // argument. The texts are compared in full, so rewording a message means changing it here too.
  const std::tuple<const char*, json, const char*> cases[] = {
      {"window:create",
       {{"label", 42}, {"url", 7}},
       "invalid args `label` for command `window:create`: expected a string"},
      {"window:create",
       {{"label", "widget x"}, {"url", "widget.html"}},
       "invalid window label: widget x"},
      {"window:create",
       {{"label", "widget-x"}, {"url", "widget.html"}, {"width", 1e300}, {"focus", "yes"}},
       "invalid args `width` for command `window:create`: expected a number in range"},
      {"window:create",
       {{"label", "widget-x"}, {"url", "widget.html"}, {"focus", "yes"}, {"x", "10"}},
       "invalid args `focus` for command `window:create`: expected a boolean"},
      {"window:show",
       {{"label", json::object()}},
       "invalid args `label` for command `window:show`: expected a string"},
      {"window:set_position",
       {{"x", 1}},
       "invalid args for command `window:set_position`: expected x and y"},
      {"window:set_position",
       {{"x", "1"}, {"y", 2}},
       "invalid args `x` for command `window:set_position`: expected a number"},
      {"desktop:set_launch_at_login",
       {{"value", "on"}},
       "invalid args `value` for command `desktop:set_launch_at_login`: expected a boolean"},
      {"alert:notify",
       {{"id", "codex:session"}, {"title", "t"}, {"body", "b"}, {"sound", "yes"}},
       "invalid args `sound` for command `alert:notify`: expected a boolean"},
      {"status:update",
       {{"level", "good"}, {"title", 3}},
       "invalid args `title` for command `status:update`: expected a string of at most 1024 bytes"},
      {"open_provider_app", json::object(),
       "invalid args `provider` for command `open_provider_app`: missing required key `provider`"},
      {"open_provider_app",
       {{"provider", nullptr}},
       "invalid args `provider` for command `open_provider_app`: expected a string"},
  };
  for (const auto& [command, args, error] : cases) {
    SCOPED_TRACE(std::string(command) + " " + args.dump());
    RecordingServices s;
    CommandReply reply = send(s, "main", kOwnPage, command, args);
    // Compared as an optional, so a request that wrongly succeeds shows up as a mismatch and no
    // empty error is dereferenced.
    EXPECT_EQ(reply.error, std::optional<std::string>(error));
    EXPECT_TRUE(s.calls.empty());
  }
}

}  // namespace
}  // namespace quenbry
