/*
 * Builds event texts in which line breaks inside a payload or name cannot end a field or event
 * early.
 */
#include "http/sse.h"

namespace sorvane {
namespace {

std::string one_line(std::string_view text) {
  std::string line;
  for (char c : text) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  return line;
}

void append_data(std::string& event, std::string_view data) {
  std::size_t start = 0;
  while (true) {
    const auto end = data.find_first_of("\r\n", start);
    // On the last line end is npos, and substr cuts the oversized count to what is left. Empty
    // data still gives one empty data line.
    event.append("data: ").append(data.substr(start, end - start)).append("\n");
    if (end == std::string_view::npos) break;
    // A CR LF pair counts as one break, so "a\r\nb" gives two data lines, not three.
    start = end + (data.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  event.append("\n");
}

}  // namespace

std::string sse_message(std::string_view data) {
  std::string event;
  event.reserve(data.size() + 16);
  append_data(event, data);
  return event;
}

std::string sse_event(std::string_view name, std::string_view data) {
  std::string event = "event: " + one_line(name) + "\n";
  event.reserve(event.size() + data.size() + 16);
  append_data(event, data);
  return event;
}

std::string sse_comment(std::string_view text) { return ":" + one_line(text) + "\n"; }

}  // namespace sorvane
