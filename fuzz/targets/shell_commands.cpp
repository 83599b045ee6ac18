// The shell's page commands with untrusted arguments. Input: the sending
// window's label, the page address and the command on three lines, then the
// arguments as JSON. The services below accept everything, so every check the
// router makes is reached.
#include <string>

#include "commands/command_router.h"
#include "desktop/desktop_settings.h"
#include "fuzz_check.h"
#include "platform/app_launcher.h"

using namespace quenbry;

namespace {

// Stands in for the real windows and answers success without doing anything. The checks in create
// see the settings after the router has processed them, so they test what the router lets through
// rather than the raw input.
class AcceptingWindows final : public WindowService {
 public:
  Result<void> create(const WindowSettings& settings) override {
    FUZZ_CHECK(!settings.label.empty());
    FUZZ_CHECK(settings.width > 0 && settings.height > 0);
    return {};
  }
  std::vector<std::string> labels() override { return {"main"}; }
  Result<void> show(const std::string&) override { return {}; }
  Result<void> focus(const std::string&) override { return {}; }
  Result<void> hide(const std::string&) override { return {}; }
  Result<void> close(const std::string&) override { return {}; }
  Result<void> start_dragging(const std::string&) override { return {}; }
  Result<void> toggle_maximize(const std::string&) override { return {}; }
  Result<void> set_always_on_top(const std::string&, bool) override { return {}; }
  Result<void> set_position(const std::string&, int, int) override { return {}; }
  Result<void> set_skip_taskbar(const std::string&, bool) override { return {}; }
  Result<void> menu_opened(const std::string&) override { return {}; }
  Result<void> menu_closed(const std::string&) override { return {}; }
  // One pixel with its four bytes, so width, height and data agree for whoever encodes the
  // picture.
  Result<BlurredStill> blurred_still(const std::string&) override { return BlurredStill{1, 1, {0, 0, 0, 255}}; }
};

class AcceptingOpener final : public UrlOpener {
 public:
  Result<void> open_url(const std::string&) override { return {}; }
  Result<void> reveal(const std::string&) override { return {}; }
};

class AcceptingLauncher final : public AppLauncher {
 public:
  support::Result<void> launch(const std::string& name, const std::string& web_fallback) override {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(web_fallback.starts_with("https://"));
    return {};
  }
};

class AcceptingDesktop final : public DesktopSettings {
 public:
  LaunchAtLogin launch_at_login() override { return {}; }
  Result<void> set_launch_at_login(bool) override { return {}; }
};

// Cuts the first line off the text and returns it without its newline. The view is passed by
// reference and advances, so repeated calls walk the input: "main\nabc" returns "main" and leaves
// "abc". With no newline left it takes the rest, and later calls return empty strings.
std::string take_line(std::string_view& text) {
  const auto end = text.find('\n');
  std::string line(text.substr(0, end));
  // The missing newline needs its own case: npos + 1 wraps to 0, which would leave the text in
  // place for the next call to read again.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CommandRequest request;
  // The order of these three calls is the input format; whatever they leave is the JSON.
  request.label = take_line(text);
  request.page_uri = take_line(text);
  request.command = take_line(text);
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // replaces with an empty object so that the command is still dispatched. Valid JSON of another
  // type, such as 3 or null, goes through unchanged.
  request.args = nlohmann::json::parse(text, nullptr, false);
  if (request.args.is_discarded()) request.args = nlohmann::json::object();
  AcceptingWindows windows;
  AcceptingOpener opener;
  AcceptingLauncher launcher;
  AcceptingDesktop desktop;
  CommandServices services{windows, opener, launcher, desktop};
  const CommandReply reply = dispatch_command(request, services);
  // A reply is either a failure or a value, so a failed one must not carry data as well.
  if (reply.failed()) FUZZ_CHECK(reply.value.is_null());
  return 0;
}
