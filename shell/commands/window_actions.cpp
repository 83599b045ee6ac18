/*
 * Brings up the dashboard under its fixed label, and toggles a provider's widget by looking for
 * its label among the open windows.
 */
#include "commands/window_actions.h"

#include <algorithm>

#include "common/window_labels.h"

namespace quenbry {

Result<void> show_dashboard(WindowService& windows) {
  const std::string label(kDashboardLabel);
  if (auto shown = windows.show(label); !shown) return shown;
  return windows.focus(label);
}

void toggle_widget(WindowService& windows, std::string_view provider,
                   const std::function<void(std::string_view provider)>& open) {
  const std::string label = widget_label(provider);
  const auto labels = windows.labels();
  // For "codex" the label sought is "widget-codex"; a match means close, and `open` is not called.
  if (std::find(labels.begin(), labels.end(), label) != labels.end()) {
    (void)windows.close(label);
    return;
  }
  open(provider);
}

}  // namespace quenbry
