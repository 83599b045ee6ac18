#pragma once
// Brings a view's page back when its web process fails: a crashed process's pages are loaded
// again, and a process that has stopped answering for a while is ended, which loads them again.
// Views that share the process all come back. A process that keeps failing is left alone after
// a few tries: a blank window beats a page that restarts without end.
#include <webkit2/webkit2.h>

#include <deque>

#include "native/gobject_ptr.h"

namespace quenbry::gtk {

class PageRecovery {
 public:
  // `end_unresponsive`: end a process that stopped answering (off while a debugger may hold it).
  PageRecovery(WebKitWebView* view, bool end_unresponsive);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_responsive_changed(GObject* view, GParamSpec*, gpointer self);
  static gboolean on_unresponsive_too_long(gpointer self);
  void cancel_timer();

  support::GObjectPtr<WebKitWebView> view_;  // held: the window's teardown may outlast it
  guint timer_ = 0;
  std::deque<gint64> reloads_;  // monotonic times of the recent reloads
};

}  // namespace quenbry::gtk
