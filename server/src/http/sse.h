#pragma once
// Server-Sent Events framing.
#include <string>
#include <string_view>

namespace sorvane {

// A default-type ("message") event: one "data:" line per line of the payload,
// whatever its line ends, then the blank line that dispatches it.
std::string sse_message(std::string_view data);
// A named event ("event: <name>"): clients that listen only for messages never
// see it. The name is one line of text.
std::string sse_event(std::string_view name, std::string_view data);
// A comment line; clients ignore it, and it keeps idle connections proven alive.
std::string sse_comment(std::string_view text);

}  // namespace sorvane
