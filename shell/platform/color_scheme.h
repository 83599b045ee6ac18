#pragma once
// The desktop's light or dark preference, and how the shell hands it to the web engine. The
// engine reports GTK's dark preference to the pages as `prefers-color-scheme`; where the desktop
// has a settings portal, its `color-scheme` is the newer and truer word, so it is brought into
// GTK's setting, live. Without one, GTK's own settings stand as the desktop left them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quenbry {

enum class ColorScheme { kNoPreference, kDark, kLight };

// The portal's `color-scheme` value: 0 no preference, 1 dark, 2 light; later values say nothing.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// What GTK's dark preference is made: dark, light, or left to the desktop's GTK settings.
enum class DarkPreference { kFromGtkSettings, kDark, kLight };

DarkPreference dark_preference(ColorScheme scheme);

// Where the desktop's preference comes from. `watch` hands the listener the current preference
// once it is known, then every change, on the main loop, for as long as the source lives.
class ColorSchemeSource {
 public:
  using Listener = std::function<void(ColorScheme)>;
  virtual ~ColorSchemeSource() = default;
  virtual void watch(Listener listener) = 0;
};

// Keeps GTK's dark preference following `source`, telling `apply` only of changes.
class ColorSchemeFollower {
 public:
  using Apply = std::function<void(DarkPreference)>;
  ColorSchemeFollower(std::unique_ptr<ColorSchemeSource> source, Apply apply);
  ColorSchemeFollower(const ColorSchemeFollower&) = delete;
  ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

 private:
  std::unique_ptr<ColorSchemeSource> source_;
  Apply apply_;
  // Nothing is applied before the source speaks: GTK's settings stand until then.
  std::optional<DarkPreference> applied_;
};

// The platform's pieces (platform/gtk/color_scheme_portal.cpp): the settings portal on the
// session bus, and GTK's setting.
std::unique_ptr<ColorSchemeSource> make_portal_color_scheme_source();
ColorSchemeFollower::Apply gtk_dark_preference_setter();

}  // namespace quenbry
