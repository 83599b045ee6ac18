/*
 * Deleters that let a unique_ptr give back one reference or allocation when it goes; the pointer
 * takes over a reference the caller already owns and adds none, so a borrowed object needs its own
 * g_object_ref first.
 */
#pragma once
// Ownership of GLib/GObject handles in the type.
#include <glib-object.h>

#include <memory>

namespace quenbry::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace quenbry::gtk
