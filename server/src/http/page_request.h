#pragma once
// What the pages' read-only endpoints share: the origin rule of the event
// stream (a refused origin gets 403, an allowed one may read the answer), no
// caching, and a 405 naming the methods allowed.
#include <libsoup/soup.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

void answer(SoupServerMessage* message, guint status, const char* type, std::string_view body);
void answer_text(SoupServerMessage* message, guint status, std::string_view text);

// True when the request may go on; otherwise it has been answered.
bool admit_page_request(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                        std::initializer_list<std::string_view> methods);

}  // namespace sorvane
