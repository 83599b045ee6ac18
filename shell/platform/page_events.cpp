#include "platform/page_events.h"

namespace quenbry {

std::string page_event_script(const std::string& name, const nlohmann::json& detail) {
  // JSON literals are valid script expressions once U+2028/U+2029 cannot end a line early,
  // which nlohmann escapes with ensure_ascii.
  const auto literal = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  };
  return "window.dispatchEvent(new CustomEvent(" + literal(name) + ", { detail: " + literal(detail) +
         " }));";
}

Result<void> dispatch_page_event(Application& app, const std::string& label,
                                 const std::string& name, const nlohmann::json& detail) {
  return app.run_page_script(label, page_event_script(name, detail));
}

}  // namespace quenbry
