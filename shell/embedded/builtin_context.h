#pragma once
// The application context fixed at build time: the main window, the policy over the embedded
// scripts, the embedded files and the window icon.
#include "platform/app_context.h"

namespace quenbry {

// Throws when the embedded table is unusable.
AppContext build_app_context();

}  // namespace quenbry
