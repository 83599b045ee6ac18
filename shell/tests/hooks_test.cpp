/*
 * Runs the window, activation and automation hooks against a recording application and checks the
 * script text built for page events. FakeApplication is the application, its window service and
 * its opener in one object, so a call made through windows() lands in the same record that the
 * test reads. A test calls a hook and then compares the recorded calls or the number of exit
 * requests.
 */
#include "lifecycle/hooks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/page_events.h"

namespace quenbry {
namespace {

// An application whose windows and exit requests are only recorded.
class FakeApplication final : public Application, public WindowService, public UrlOpener {
 public:
  // Doubles as the answer of labels(): create() appends here, so a hook that lists the windows
  // sees the ones it made earlier.
  std::vector<std::string> open{"main"};
  std::vector<std::string> calls;
  int exit_requests = 0;

  StateRegistry& state() override { return state_; }
  WindowService& windows() override { return *this; }
  UrlOpener& opener() override { return *this; }
  int run() override { return 0; }
  void request_exit() override { ++exit_requests; }
  void add_action(const std::string&, std::function<void()>) override {}
  void set_accelerators(const std::string&, const std::vector<std::string>&) override {}
  std::optional<std::string> focused_window() override { return {}; }
  Result<void> run_page_script(const std::string&, const std::string&) override { return {}; }

  Result<void> create(const WindowSettings& s) override {
    open.push_back(s.label);
    return record("create " + s.label + " " + s.page);
  }
  std::vector<std::string> labels() override { return open; }
  Result<void> show(const std::string& l) override { return record("show " + l); }
  Result<void> focus(const std::string& l) override { return record("focus " + l); }
  Result<void> hide(const std::string& l) override { return record("hide " + l); }
  Result<void> close(const std::string& l) override { return record("close " + l); }
  // From here on the window and opener calls succeed without a record, so comparing calls says
  // nothing about them.
  Result<void> start_dragging(const std::string&) override { return {}; }
  Result<void> toggle_maximize(const std::string&) override { return {}; }
  Result<void> set_always_on_top(const std::string&, bool) override { return {}; }
  Result<void> set_position(const std::string&, int, int) override { return {}; }
  Result<void> set_skip_taskbar(const std::string&, bool) override { return {}; }
  Result<void> menu_opened(const std::string&) override { return {}; }
  Result<void> menu_closed(const std::string&) override { return {}; }
  Result<BlurredStill> blurred_still(const std::string&) override { return BlurredStill{}; }
  Result<void> open_url(const std::string&) override { return {}; }
  Result<void> reveal(const std::string&) override { return {}; }

 private:
  Result<void> record(std::string call) {
    calls.push_back(std::move(call));
    return {};
  }
  StateRegistry state_;
};

TEST(WindowEventHook, OnlyMainIsKeptOpenOnClose) {
  // Main and main2 show that the label is compared whole and with its case.
  for (const char* label : {"main", "Main", "main2", "widget-codex"}) {
    SCOPED_TRACE(label);
    FakeApplication app;
    WindowEvent event{WindowEvent::Kind::kCloseRequested};
    window_event_hook(app, label, event);
    const bool is_main = std::string(label) == "main";
    EXPECT_EQ(event.prevent_default, is_main);
    EXPECT_EQ(app.calls, is_main ? std::vector<std::string>{"hide main"} : std::vector<std::string>{});
  }
}

TEST(WindowEventHook, TheLastWindowGoneAsksToExit) {
  FakeApplication app;
  // At the first event main is still listed, so no exit is asked for. The list must be emptied
  // before the second event, since the hook goes by the windows that remain.
  app.open = {"main"};
  WindowEvent gone{WindowEvent::Kind::kDestroyed};
  window_event_hook(app, "widget-codex", gone);
  EXPECT_EQ(app.exit_requests, 0);
  app.open.clear();
  window_event_hook(app, "main", gone);
  EXPECT_EQ(app.exit_requests, 1);
}

TEST(ActivatedAgainHook, ShowsAndFocusesTheDashboard) {
  FakeApplication app;
  activated_again_hook(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"show main", "focus main"}));
}

TEST(AutomationWindows, FirstSessionGetsMainLaterOnesNewWindows) {
  FakeApplication app;
  // One AppHooks value serves the three sessions, because the answer depends on the sessions
  // handed out before: main, then automation-1, then automation-2.
  AppHooks hooks = program_hooks(nullptr, "");
  EXPECT_EQ(hooks.automation_window(app), "main");
  EXPECT_EQ(hooks.automation_window(app), "automation-1");
  EXPECT_EQ(hooks.automation_window(app), "automation-2");
  EXPECT_EQ(app.calls, (std::vector<std::string>{"create automation-1 index.html",
                                                 "create automation-2 index.html"}));
}

TEST(PageEvents, NamesAndDetailsCannotBreakOutOfTheScript) {
  const struct {
    std::string name;
    nlohmann::json detail;
    const char* script;
  } cases[] = {
      {"quenbry:toggle-widget", {{"provider", "codex"}},
       R"(window.dispatchEvent(new CustomEvent("quenbry:toggle-widget", { detail: {"provider":"codex"} }));)"},
      {"x\"));alert(1);//", nullptr,
       R"(window.dispatchEvent(new CustomEvent("x\"));alert(1);//", { detail: null }));)"},
      {"line", "a\u2028b</script>\xff",
       R"(window.dispatchEvent(new CustomEvent("line", { detail: "a\u2028b</script>\ufffd" }));)"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_event_script(c.name, c.detail), c.script) << c.name;
}

}  // namespace
}  // namespace quenbry
