#pragma once
// One instance per user without a session bus: a lock file, and a socket beside it through
// which a later launch asks the running one to show itself.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "native/gobject_ptr.h"

namespace quenbry::gtk {

// The lock's folder or file cannot be used at all (as opposed to being held by another instance).
struct InstanceLockUnusable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock in `folder` (created if need be) for `id` and listens for later launches,
  // calling `activated` for each. nullptr when another instance holds it: that one has then been
  // asked to show itself. Throws InstanceLockUnusable when the folder, the lock or the socket
  // cannot be used, std::runtime_error when the running instance does not answer.
  static std::unique_ptr<InstanceLock> claim(const std::string& folder, const std::string& id,
                                             std::function<void()> activated);

 private:
  InstanceLock(int fd, std::string socket_path, std::function<void()> activated);
  static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*, gpointer data);

  int fd_;
  std::string socket_path_;
  std::function<void()> activated_;
  support::GObjectPtr<GSocketService> service_;
};

}  // namespace quenbry::gtk
