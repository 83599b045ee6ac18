#pragma once
// The shell's own page command: open a provider's desktop application.
#include <string>

#include "platform/command_reply.h"
#include "platform/app_launcher.h"

namespace quenbry {

// `provider` is untrusted, matched byte for byte against the provider table. Success answers
// null and means only that the launch was started.
CommandReply open_provider_app(const std::string& provider, AppLauncher& launcher);

}  // namespace quenbry
