// The shell's own origin: embedded files answered with their type and the pages' policy.
#include <libsoup/soup.h>

#include "assets/serve.h"
#include "platform/gtk/gtk_shell.h"

namespace quenbry::gtk {
namespace {

// Borrowed bytes are wrapped without a copy, which holds only while they stay alive and unchanged
// for as long as the GBytes is used. Owned bytes move into a heap vector that is freed with the
// last reference to the GBytes.
support::GBytesPtr bytes_of(AssetBytes body) {
  if (body.is_borrowed()) {
    auto view = body.bytes();
    return support::GBytesPtr(g_bytes_new_static(view.data(), view.size()));
  }
  using Owned = std::vector<std::uint8_t>;
  auto owned = std::make_unique<Owned>(std::move(body).take_owned());
  // Pointer and size are read before the call below: the order in which arguments are evaluated is
  // not fixed, and after owned.release() there is no vector left to ask.
  const auto* data = owned->data();
  const auto size = owned->size();
  return support::GBytesPtr(
      g_bytes_new_with_free_func(data, size, support::destroy_released<Owned>, owned.release()));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* app = static_cast<const AppContext*>(data);
  ServedAsset answer = serve_asset(webkit_uri_scheme_request_get_uri(request), app->assets,
                                   app->content_security_policy);
  support::GBytesPtr bytes = bytes_of(std::move(answer.body));
  // The stream takes its own reference to the bytes, so WebKit can go on reading after this
  // function has returned.
  support::GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));

  support::GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  // Once headers are given, WebKit shows pages only these, so the type goes in here too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kShellOrigin).c_str());
  // An answer without a policy gets no such header at all.
  if (answer.content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", answer.content_security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_shell_scheme(WebKitWebContext* context, const AppContext& app) {
  // The context keeps the bare address of app for later requests and has no destroy callback for
  // it, so app must live as long as the scheme can be asked. The const_cast only fits the gpointer
  // parameter: on_scheme_request casts back to const.
  webkit_web_context_register_uri_scheme(context, "quenbry", on_scheme_request,
                                         const_cast<AppContext*>(&app), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "quenbry");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quenbry");
}

}  // namespace quenbry::gtk
