#pragma once
// The app on the desktop beyond its windows: a status icon and alerts. The platform provides the
// two pieces (platform/gtk/status_icon.cpp, notifier.cpp); either may be missing.
#include <functional>
#include <memory>
#include <string>

#include "desktop/desktop_requests.h"

namespace quenbry {

struct StatusMenuActions {
  std::function<void()> open_dashboard;
  std::function<void(const std::string& provider)> toggle_widget;
  std::function<void()> quit;
};

class StatusIcon {
 public:
  virtual ~StatusIcon() = default;
  virtual void show(const StatusView& view) = 0;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows the alert and/or plays the alert sound, as the request says.
  virtual void notify(const AlertRequest& alert) = 0;
};

class DesktopIntegration {
 public:
  DesktopIntegration(std::unique_ptr<StatusIcon> icon, std::unique_ptr<Notifier> notifier)
      : icon_(std::move(icon)), notifier_(std::move(notifier)) {}

  void show_status(const StatusView& view) {
    if (icon_) icon_->show(view);
  }
  void alert(const AlertRequest& alert) {
    if (notifier_) notifier_->notify(alert);
  }

 private:
  std::unique_ptr<StatusIcon> icon_;
  std::unique_ptr<Notifier> notifier_;
};

}  // namespace quenbry
