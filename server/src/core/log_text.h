#pragma once
// Text from files, peers and configurations, made fit for one log line: control
// characters (a newline in a JSON key, an escape sequence) are written as
// visible escapes instead of breaking the line or driving the terminal.
#include <string>
#include <string_view>

namespace sorvane {

std::string single_line(std::string_view text);

}  // namespace sorvane
