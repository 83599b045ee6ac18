#pragma once
// Owning handles for GLib and GObject values, shared by the shell and the server:
// ownership shows in the type, and no early return leaks one.
#include <glib-object.h>

#include <memory>

namespace support {

// Frees a handle with the function its library gives for it; null is left alone.
template <auto free_handle>
struct FreeWith {
  template <class T>
  void operator()(T* handle) const {
    if (handle) free_handle(handle);
  }
};

// The handle of any type its library frees with one call (WebKit's boxed types, GUri, ...).
template <class T, auto free_handle>
using GHandle = std::unique_ptr<T, FreeWith<free_handle>>;

template <class T>
using GObjectPtr = GHandle<T, g_object_unref>;
using GCharPtr = GHandle<gchar, g_free>;
using GBytesPtr = GHandle<GBytes, g_bytes_unref>;
using GErrorPtr = GHandle<GError, g_error_free>;
using GMainLoopPtr = GHandle<GMainLoop, g_main_loop_unref>;
using GMappedFilePtr = GHandle<GMappedFile, g_mapped_file_unref>;
using GDateTimePtr = GHandle<GDateTime, g_date_time_unref>;

// An attached source is taken off its context too: its callback points at its owner,
// which must not be called once the owner is gone.
inline void destroy_source(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}
using GSourcePtr = GHandle<GSource, destroy_source>;

inline void free_object_list(GList* list) { g_list_free_full(list, g_object_unref); }
using GObjectListPtr = GHandle<GList, free_object_list>;

// Takes a new reference, for handing a borrowed pointer to an owner.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// The GDestroyNotify of a C++ value handed to a C API with `std::unique_ptr<T>::release()`.
template <class T>
void destroy_released(gpointer value) {
  delete static_cast<T*>(value);
}

}  // namespace support
