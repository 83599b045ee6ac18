#pragma once
// One instance per user without a session bus: a lock file, and a socket beside it through
// which a later launch asks the running one to show itself.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace quenbry::gtk {

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock in `folder` (created if need be) for `id` and listens for later launches,
  // calling `activated` for each. nullptr when another instance holds it: that one has then been
  // asked to show itself. Throws std::runtime_error when the folder or the lock is unusable.
  static std::unique_ptr<InstanceLock> claim(const std::string& folder, const std::string& id,
                                             std::function<void()> activated);

 private:
  InstanceLock(int fd, std::string socket_path, std::function<void()> activated);
  static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*, gpointer data);

  int fd_;
  std::string socket_path_;
  std::function<void()> activated_;
  GObjectPtr<GSocketService> service_;
};

}  // namespace quenbry::gtk
