#pragma once
// How windows are named: the dashboard's label, and a widget's from its provider.
#include <string>
#include <string_view>

namespace quenbry {

inline constexpr std::string_view kDashboardLabel = "main";
inline constexpr std::string_view kWidgetLabelPrefix = "widget-";

inline std::string widget_label(std::string_view provider) {
  return std::string(kWidgetLabelPrefix) + std::string(provider);
}

}  // namespace quenbry
