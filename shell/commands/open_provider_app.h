#pragma once
// The shell's own page command: open a provider's desktop application.
#include <nlohmann/json.hpp>

#include "commands/command_reply.h"
#include "platform/app_launcher.h"

namespace quenbry {

// `args` is the request's argument object, untrusted: it needs a string `provider`, matched
// byte for byte against the provider table. Success answers null and means only that the
// launch was started.
CommandReply open_provider_app(const nlohmann::json& args, AppLauncher& launcher);

}  // namespace quenbry
