#include "platform/color_scheme.h"

#include <utility>

namespace quenbry {

ColorScheme color_scheme_from_portal(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::kDark;
    case 2:
      return ColorScheme::kLight;
    default:
      return ColorScheme::kNoPreference;
  }
}

DarkPreference dark_preference(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::kDark:
      return DarkPreference::kDark;
    case ColorScheme::kLight:
      return DarkPreference::kLight;
    case ColorScheme::kNoPreference:
      break;
  }
  return DarkPreference::kFromGtkSettings;
}

ColorSchemeFollower::ColorSchemeFollower(std::unique_ptr<ColorSchemeSource> source, Apply apply)
    : source_(std::move(source)), apply_(std::move(apply)) {
  // Each change of GTK's setting makes every page work out its styles again: only real ones.
  source_->watch([this](ColorScheme scheme) {
    const DarkPreference wanted = dark_preference(scheme);
    if (applied_ == wanted) return;
    // The first word of a desktop without a preference changes nothing that stands already.
    const bool first = !applied_.has_value();
    applied_ = wanted;
    if (first && wanted == DarkPreference::kFromGtkSettings) return;
    apply_(wanted);
  });
}

}  // namespace quenbry
