/*
 * Reloads a web view's page when its web process ends and, if asked to, ends a process that stays
 * unresponsive. Both paths meet in the termination handler: ending a wedged process makes WebKit
 * report a termination, which reloads the page, within a limit per time window.
 */
#include "platform/gtk/page_recovery.h"

namespace quenbry::gtk {
namespace {

// The engine calls a process unresponsive after a few seconds without an answer; this much more
// and it is taken as wedged for good (a deadlock in its media pipeline froze a page that way).
constexpr guint kUnresponsiveLimitSeconds = 8;
constexpr std::size_t kMaxReloads = 3;
constexpr gint64 kReloadWindowUs = 60 * G_USEC_PER_SEC;

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, bool end_unresponsive)
    : view_(support::retain(view)) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
  if (end_unresponsive)
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                     this);
}

PageRecovery::~PageRecovery() {
  // The timer and the signal handlers hold a bare `this`, and the view may outlive this object.
  cancel_timer();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void PageRecovery::cancel_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

void PageRecovery::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  // A countdown begun for the old process must not end the one that the reload starts.
  self->cancel_timer();
  const gint64 now = g_get_monotonic_time();
  while (!self->reloads_.empty() && now - self->reloads_.front() > kReloadWindowUs)
    self->reloads_.pop_front();
  // With reloads at 0, 10 and 20 s, an end at 50 s gets no reload; at 61 s the first has aged out,
  // so it does.
  if (self->reloads_.size() >= kMaxReloads) {
    g_warning("web process ended again (%d); its page is not loaded again",
              static_cast<int>(reason));
    return;
  }
  self->reloads_.push_back(now);
  g_message("web process ended (%d); loading its page again", static_cast<int>(reason));
  webkit_web_view_reload(view);
}

void PageRecovery::on_responsive_changed(GObject* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  if (webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view))) {
    self->cancel_timer();
  } else if (!self->timer_) {
    self->timer_ = g_timeout_add_seconds(kUnresponsiveLimitSeconds, on_unresponsive_too_long, self);
  }
}

gboolean PageRecovery::on_unresponsive_too_long(gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  // Returning G_SOURCE_REMOVE drops this source; with the id cleared, cancel_timer cannot remove
  // it a second time.
  self->timer_ = 0;
  if (!webkit_web_view_get_is_web_process_responsive(self->view_.get())) {
    g_warning("web process unresponsive for %u s; ending it", kUnresponsiveLimitSeconds);
    webkit_web_view_terminate_web_process(self->view_.get());
  }
  return G_SOURCE_REMOVE;
}

}  // namespace quenbry::gtk
