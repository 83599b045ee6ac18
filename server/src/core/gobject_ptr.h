/*
 * Pairs GLib and GIO types with the release call each one needs, as stateless deleters for
 * std::unique_ptr. A handle takes over a reference or allocation the caller already owns, without
 * adding one. For a borrowed GObject, retain adds the reference that the handle later drops.
 */
#pragma once
// Owning handles for GLib/GObject values, so that no early return leaks one.
#include <gio/gio.h>

#include <memory>

namespace sorvane {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
// T can be any GObject-derived type, as the unref call takes an untyped pointer.
template <typename T>
using gobject_ptr = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const {
    if (bytes) g_bytes_unref(bytes);
  }
};
using bytes_ptr = std::unique_ptr<GBytes, GBytesUnref>;

// g_free accepts null, so no check is needed.
struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using gchar_ptr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error) g_error_free(error);
  }
};
using error_ptr = std::unique_ptr<GError, GErrorFree>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const {
    if (loop) g_main_loop_unref(loop);
  }
};
using main_loop_ptr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GMappedFileUnref {
  void operator()(GMappedFile* file) const {
    if (file) g_mapped_file_unref(file);
  }
};
using mapped_file_ptr = std::unique_ptr<GMappedFile, GMappedFileUnref>;

struct GDateTimeUnref {
  void operator()(GDateTime* time) const {
    if (time) g_date_time_unref(time);
  }
};
using date_time_ptr = std::unique_ptr<GDateTime, GDateTimeUnref>;

// Takes a new reference, for handing a borrowed pointer to an owner.
template <typename T>
gobject_ptr<T> retain(T* object) {
  // Expects a live object: g_object_ref does not accept null.
  return gobject_ptr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace sorvane
