#pragma once
// What the dashboard asks of the desktop, read from untrusted command arguments: the status
// icon's state and an alert to show or sound.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_args.h"
#include "native/result.h"

namespace quenbry {

enum class StatusLevel { kNeutral, kGood, kLow, kExhausted };

struct ProviderLine {
  std::string provider;  // a provider key
  std::string line;
};

struct StatusView {
  StatusLevel level = StatusLevel::kNeutral;
  std::string title;
  std::vector<ProviderLine> providers;
};

struct AlertRequest {
  std::string id;
  std::string title;
  std::string body;
  bool desktop = true;
  bool sound = false;
};

// The value, or the error the page receives.
support::Result<StatusView> parse_status_update(const CommandArgs& args);
support::Result<AlertRequest> parse_alert(const CommandArgs& args);

// The icon of each level, as generated under resources/icons/status.
std::string_view status_icon_name(StatusLevel level);

}  // namespace quenbry
