/*
 * Builds the JavaScript text that gives a page its command bridge and its window dragging. Three
 * generated constants and two fixed fragments are joined inside one strict function that runs at
 * once, so label, startDragging, toggleMaximize and post stay off the page's window. The drag
 * fragment uses post, which the bridge fragment declares, so both must stay in the same function.
 */
#include "platform/gtk/page_scripts.h"

#include <nlohmann/json.hpp>

#include "platform/command_request.h"

namespace quenbry::gtk {
namespace {

// Requests resolve with the answer or reject with the error string.
constexpr std::string_view kBridge = R"JS(
  const post = (cmd, args) =>
    window.webkit.messageHandlers.shell
      .postMessage({ cmd: String(cmd), args: args === undefined ? {} : args })
      .catch((e) => { throw e && typeof e.message === 'string' ? e.message : String(e); });
  Object.defineProperty(window, '__shell', {
    value: Object.freeze({ label, invoke: (cmd, args) => post(cmd, args) }),
    enumerable: false, configurable: false, writable: false,
  });
)JS";

// A primary press on the marked element itself drags the window; a double-click released
// where it was pressed toggles maximised size.
constexpr std::string_view kDragRegion = R"JS(
  const marked = (el) => el instanceof Element && el.hasAttribute('data-drag-region');
  let pressAt = null;
  document.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !marked(e.target)) return;
    if (e.detail === 2) { pressAt = [e.clientX, e.clientY]; return; }
    pressAt = null;
    e.preventDefault();
    post(startDragging, {}).catch(() => {});
  });
  document.addEventListener('mouseup', (e) => {
    if (e.button !== 0 || e.detail !== 2 || !pressAt || !marked(e.target)) return;
    const [x, y] = pressAt;
    pressAt = null;
    if (x === e.clientX && y === e.clientY) post(toggleMaximize, {}).catch(() => {});
  });
)JS";

}  // namespace

std::string page_bootstrap_script(std::string_view label) {
  // Dumping as JSON adds the quotes and escapes what could end the string early: a label a"b is
  // written as "a\"b". Text that is not valid UTF-8 makes dump throw.
  const auto literal = [](std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
  };
  std::string script = "(() => {\n  'use strict';\n  const label = " + literal(label) + ";\n";
  script += "  const startDragging = " + literal(kStartDraggingCommand) + ";\n";
  script += "  const toggleMaximize = " + literal(kToggleMaximizeCommand) + ";\n";
  script += kBridge;
  script += kDragRegion;
  script += "})();\n";
  return script;
}

}  // namespace quenbry::gtk
