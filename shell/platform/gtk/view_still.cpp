#include "platform/gtk/view_still.h"

#include <span>

#include "native/gobject_ptr.h"

namespace quenbry::gtk {
namespace {

// The blur the page's veil gives what lies beneath it (its `blur(8px)`), worked out on a picture
// eight times smaller: a 64th of the pixels to blur, send and decode, and the page scales it
// back up smoothly. Side by side with the page's own blur over resting liquids, fewer than 500
// of the window's 468,000 pixels differed by more than 5 %.
constexpr double kVeilBlurPixels = 8;
constexpr int kShrink = 8;

using SurfacePtr = support::GHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = support::GHandle<cairo_t, cairo_destroy>;

}  // namespace

support::Result<BlurredStill> blurred_view_still(WebKitWebView* view) {
  GtkWidget* widget = GTK_WIDGET(view);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (!gtk_widget_is_drawable(widget) || width <= 1 || height <= 1)
    return support::fail("the window is not on the screen");
  // A painted view draws the picture it last received from its web process: a copy, with
  // nothing asked of the page. Drawn scaled down, cairo averages each block on the way.
  const int small_width = (width + kShrink - 1) / kShrink;
  const int small_height = (height + kShrink - 1) / kShrink;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small_width, small_height));
  {
    CairoPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 1.0 / kShrink, 1.0 / kShrink);
    gtk_widget_draw(widget, cr.get());
  }
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const std::span<const std::uint8_t> pixels(cairo_image_surface_get_data(surface.get()),
                                             static_cast<std::size_t>(stride) * small_height);
  BlurredStill still = blur_still(pixels, small_width, small_height, stride, kVeilBlurPixels / kShrink);
  // A view that keeps its picture elsewhere (composited) draws nothing here: better no still
  // than a blank one.
  bool drawn = false;
  for (std::size_t i = 3; i < still.rgba.size() && !drawn; i += 4) drawn = still.rgba[i] != 0;
  if (!drawn) return support::fail("the window's picture cannot be read");
  return still;
}

}  // namespace quenbry::gtk
