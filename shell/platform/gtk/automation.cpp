// WebDriver sessions for the end-to-end tests; off unless the environment asks for them.
#include "platform/gtk/gtk_shell.h"

namespace quenbry::gtk {
namespace {

// Answers a session's request for a browser window with a view the shell already has; none is
// created, and the answer is null when there is no window to offer.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<GtkShell*>(data)->view_for_automation();
}

// The session's signal carries the shell as a bare pointer, so the shell must outlive it.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  support::GHandle<WebKitApplicationInfo, webkit_application_info_unref> info(
      webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "quenbry");
  webkit_application_info_set_version(info.get(), 0, 1, 0);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), shell);
}

}  // namespace

void enable_automation(GtkShell& shell, WebKitWebContext* context) {
  // WebKit emits automation-started only in a context that allows automation.
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace quenbry::gtk
