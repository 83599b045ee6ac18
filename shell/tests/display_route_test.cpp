/*
 * Gives the route choice an invented environment and a fixed answer about layer-shell, then checks
 * two things: the route chosen and how often the compositor was asked. Both inputs are passed as
 * callables, so neither the real environment nor a running compositor plays a part.
 */
#include "platform/display_route.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quenbry {
namespace {

TEST(DisplayRoute, FollowsTheSessionAndWhatTheCompositorOffers) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool layer_shell;
    DisplayRoute expected;
  };
  const Case cases[] = {
      {"an X session", {{"DISPLAY", ":0"}}, false, DisplayRoute::kX11},
      {"no display at all: the toolkit says why", {}, false, DisplayRoute::kX11},
      {"an empty WAYLAND_DISPLAY is no Wayland session",
       {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
       true,
       DisplayRoute::kX11},
      {"KDE or wlroots",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
       true,
       DisplayRoute::kLayerShell},
      {"layer-shell without X11 compatibility",
       {{"WAYLAND_DISPLAY", "wayland-1"}},
       true,
       DisplayRoute::kLayerShell},
      {"GNOME: no layer-shell, XWayland beside",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
       false,
       DisplayRoute::kXWayland},
      {"neither", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, DisplayRoute::kPlainWayland},
      {"neither, DISPLAY empty",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}},
       false,
       DisplayRoute::kPlainWayland},
      {"the user's backend wins on Wayland",
       {{"GDK_BACKEND", "wayland"}, {"WAYLAND_DISPLAY", "w"}},
       true,
       DisplayRoute::kUserChoice},
      {"the user's backend wins on GNOME",
       {{"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}},
       false,
       DisplayRoute::kUserChoice},
      {"an empty GDK_BACKEND chooses nothing",
       {{"GDK_BACKEND", ""}, {"WAYLAND_DISPLAY", "w"}},
       true,
       DisplayRoute::kLayerShell},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // Keeps an unset variable (nullopt) apart from one set to an empty string, so the cases with
    // empty values really test how the chooser treats them.
    const EnvironmentLookup environment = [&c](const char* name) -> std::optional<std::string> {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? std::nullopt : std::optional(it->second);
    };
    // The answer is handed over as a function rather than a value so that each question can be
    // counted.
    const DisplayRoute route = choose_display_route(environment, [&] {
      ++asked;
      return c.layer_shell;
    });
    EXPECT_EQ(route, c.expected) << c.what;
    // The compositor is asked only in a Wayland session the user left to us.
    const bool wayland_ours =
        !c.environment.contains("GDK_BACKEND") || c.environment.at("GDK_BACKEND").empty();
    const bool wayland =
        c.environment.contains("WAYLAND_DISPLAY") && !c.environment.at("WAYLAND_DISPLAY").empty();
    // The condition groups as (wayland && wayland_ours) ? 1 : 0. The GNOME case with only the two
    // display variables expects one question although the answer is no; with GDK_BACKEND set to
    // "x11" it expects none.
    EXPECT_EQ(asked, wayland && wayland_ours ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace quenbry
