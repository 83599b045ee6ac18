// The system's default handlers for outside addresses and for folders.
#include <gio/gio.h>

#include "platform/gtk/gtk_shell.h"

namespace quenbry::gtk {

Result<void> GtkUrlOpener::open_url(const std::string& url) {
  GError* raw = nullptr;
  // Success means that a handler was launched, not that it could show the address. On failure GLib
  // fills raw, so the message below is there to read.
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) return {};
  support::GErrorPtr error(raw);
  return fail(std::string("failed to open url: ") + error->message);
}

Result<void> GtkUrlOpener::reveal(const std::string& path) {
  support::GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  support::GObjectPtr<GFile> folder(g_file_get_parent(file.get()));
  if (!folder) return fail("failed to reveal path: no parent folder");
  support::GCharPtr uri(g_file_get_uri(folder.get()));
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw)) return {};
  support::GErrorPtr error(raw);
  return fail(std::string("failed to reveal path: ") + error->message);
}

}  // namespace quenbry::gtk
