// A web view of ours: the injected bridge, the command channel and the navigation lock.
#include <cstring>
#include <nlohmann/json.hpp>

#include "assets/serve.h"
#include "permissions/permissions.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/page_scripts.h"
#include "platform/gtk/view_painting.h"

namespace quenbry::gtk {
namespace {

// 1 << 20 is 1,048,576 bytes, measured on the serialised JSON: a request of exactly that length
// passes, one byte more is refused before it is parsed.
constexpr std::size_t kMaxRequestBytes = 1 << 20;

void reply_error(WebKitScriptMessageReply* reply, const std::string& message) {
  webkit_script_message_reply_return_error_message(reply, message.c_str());
}

// The signal does not say which frame sent the message: frames are impossible under the
// pages' policy and the navigation lock, and every argument is treated as untrusted.
gboolean on_channel_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer data) {
  // Each path below answers the reply once and returns TRUE, which tells WebKit that the message
  // has been handled.
  auto* window = static_cast<ShellWindow*>(data);
  support::GCharPtr text(jsc_value_to_json(value, 0));
  if (!text || std::strlen(text.get()) > kMaxRequestBytes) {
    reply_error(reply, "malformed request");
    return TRUE;
  }
  // With exceptions off, broken text gives a discarded value, which the is_object check turns
  // away. A throw would have to pass through WebKit's C callers.
  auto message = nlohmann::json::parse(text.get(), nullptr, false);
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    reply_error(reply, "malformed request");
    return TRUE;
  }
  // Absent args become an empty object. Args that are present may be JSON of any type, as nothing
  // here checks their shape before handle_command gets them.
  nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
  CommandReply answer = window->shell->handle_command(*window, message["cmd"].get<std::string>(),
                                                      std::move(args));
  // An error rejects the promise the page is waiting on, and the bridge's catch passes it on as a
  // plain string.
  if (answer.error) {
    reply_error(reply, *answer.error);
    return TRUE;
  }
  // The answer is built in the JavaScript context the message came from, where the waiting page
  // can use it.
  support::GObjectPtr<JSCValue> result(
      jsc_value_new_from_json(jsc_value_get_context(value), answer.value.dump().c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
  return TRUE;
}

// Pages stay on the shell's origin; outside links go to the system's default handler.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // FALSE leaves the decision to WebKit's default handling, here for responses.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* window = static_cast<ShellWindow*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A string_view must not be built from null, so a missing address becomes an empty one.
  std::string_view target = uri ? uri : "";
  // Only navigation within the view gets through: a new-window request is refused even for the
  // shell's own origin.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_origin(target)) return FALSE;

  webkit_policy_decision_ignore(decision);
  // A clicked link to an outside address is ignored here and handed to the opener. A script that
  // sets location to the same address is no clicked link, so by_user is false and the navigation
  // is just dropped.
  bool by_user = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                 type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (by_user && webkit_navigation_action_is_user_gesture(action) && is_openable_url(target))
    (void)window->shell->opener().open_url(std::string(target));
  return TRUE;
}

// window.close() and a WebDriver's window deletion arrive as the view's close signal.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* window = static_cast<ShellWindow*>(data);
  (void)window->shell->close(window->label);  // its own window: always there
}

}  // namespace

// The script and the channel are set up before the view exists, so its first page already finds
// them. The signal handlers keep the address of window, which must therefore stay put and outlive
// them. The view is returned with its floating reference, for the caller to take by placing it in
// a container or sinking it.
WebKitWebView* create_web_view(ShellWindow& window, bool transparent) {
  // The view takes its own reference; ours goes with this scope.
  support::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // A borrowed pointer: once this function returns, the view's reference is what keeps the manager
  // alive.
  window.content = content.get();
  std::string script = page_bootstrap_script(window.label);
  std::string own_pages = std::string(kShellOrigin) + "/*";
  // The bridge goes only into top frames whose address matches this list, which has to end with
  // null.
  const gchar* allow[] = {own_pages.c_str(), nullptr};
  support::GHandle<WebKitUserScript, webkit_user_script_unref> bootstrap(
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(content.get(), bootstrap.get());
  // The null world name means the page's own script world, where the bridge looks for the handler.
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         kChannelName, nullptr);
  // The detail after the colons has to equal kChannelName, and the bridge posts to the same name.
  // If one of the three changes alone, messages no longer reach on_channel_message.
  g_signal_connect(content.get(), "script-message-with-reply-received::shell",
                   G_CALLBACK(on_channel_message), &window);

  GtkShell& shell = *window.shell;
  const DevelopmentFlags& development = shell.context().development;
  support::GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_developer_extras(settings.get(), development.devtools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), development.console);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  set_view_painting(settings.get(), window.label);

  // Widgets share the dashboard's web process: one engine instead of one per window.
  WebKitWebView* related = shell.process_host_view();
  // The context, content manager and related view can be given only at construction. Without a
  // related view the null in place of the property name ends the list early, and the arguments
  // after it are not read.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager",
                   content.get(), "settings", settings.get(), "is-controlled-by-automation",
                   shell.automation_enabled() ? TRUE : FALSE, related ? "related-view" : nullptr,
                   related, nullptr));

  // With alpha 0, whatever lies behind the view can show through where the page paints nothing.
  if (transparent) {
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &window);
  return view;
}

}  // namespace quenbry::gtk
