#pragma once
// The web context every view shares (the dashboard and its widgets live in one web process).
#include <webkit2/webkit2.h>

#include "native/gobject_ptr.h"

namespace quenbry::gtk {

// A context made for a few local pages that stay open all day: no browser caches, and memory
// the web process no longer needs handed back while the app runs.
support::GObjectPtr<WebKitWebContext> make_web_context();

}  // namespace quenbry::gtk
