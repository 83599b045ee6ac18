/*
 * Checks on a private main context that dropping a GSourcePtr stops the source's callbacks and
 * frees its data. Two idle sources count their runs in shared integers, whose use counts show
 * whether a source still holds its copy.
 */
#include "native/gobject_ptr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Calls = std::shared_ptr<int>;

// An idle source on its own context whose data is a C++ value freed by the source.
support::GSourcePtr counting_source(GMainContext* context, const Calls& calls) {
  support::GSourcePtr source(g_idle_source_new());
  // The callback data is a heap-allocated shared_ptr given up by release(), so the destroy notify
  // is what frees it.
  g_source_set_callback(
      source.get(),
      [](gpointer data) -> gboolean {
        ++**static_cast<Calls*>(data);
        return G_SOURCE_CONTINUE;
      },
      std::make_unique<Calls>(calls).release(), support::destroy_released<Calls>);
  g_source_attach(source.get(), context);
  return source;
}

TEST(GSourcePtr, ADroppedSourceNeverCallsBackAndFreesItsData) {
  support::GHandle<GMainContext, g_main_context_unref> context(g_main_context_new());
  auto kept_calls = std::make_shared<int>(0);
  auto dropped_calls = std::make_shared<int>(0);
  support::GSourcePtr kept = counting_source(context.get(), kept_calls);
  support::GSourcePtr dropped = counting_source(context.get(), dropped_calls);

  dropped.reset();
  EXPECT_EQ(dropped_calls.use_count(), 1) << "the source's copy is freed with it";
  // FALSE keeps an iteration from blocking.
  for (int i = 0; i < 3; ++i) g_main_context_iteration(context.get(), FALSE);
  EXPECT_EQ(*dropped_calls, 0);
  EXPECT_GT(*kept_calls, 0);

  kept.reset();
  EXPECT_EQ(kept_calls.use_count(), 1);
}

}  // namespace
