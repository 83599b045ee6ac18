#pragma once
// A web view's picture as it stands on the screen, made small and blurred.
#include <webkit2/webkit2.h>

#include "native/result.h"
#include "platform/blurred_still.h"

namespace quenbry::gtk {

support::Result<BlurredStill> blurred_view_still(WebKitWebView* view);

}  // namespace quenbry::gtk
