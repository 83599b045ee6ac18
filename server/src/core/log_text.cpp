/*
 * Copies text byte by byte, replacing ASCII control bytes with visible escapes; bytes from 0x80 up
 * pass through, which keeps UTF-8 intact.
 */
#include "core/log_text.h"

#include <cstdio>

namespace sorvane {

std::string single_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, which would make UTF-8 bytes negative and fail the 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        out += escape;
      }
    }
  }
  return out;
}

}  // namespace sorvane
