#include "platform/gtk/web_context.h"

namespace quenbry::gtk {
namespace {

// The engine's memory-pressure handler looks at the web process once a poll: above a third of the
// limit it drops caches, above half it also collects garbage and hands freed heap back to the
// system. The dashboard with its widgets sits above half of this limit, so what their first frames
// left behind goes back within a poll, for one release a minute; nothing is killed for using more.
constexpr guint kMemoryLimitMb = 300;
constexpr double kPollSeconds = 60;

}  // namespace

support::GObjectPtr<WebKitWebContext> make_web_context() {
  support::GHandle<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free> memory(
      webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(memory.get(), kMemoryLimitMb);
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), kPollSeconds);
  support::GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory.get(), nullptr)));
  // Local pages only: a browser's caches of pages and resources would hold what is never fetched again.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

}  // namespace quenbry::gtk
