#pragma once
// GET /api/history?days=N under the event stream's origin rules: 400 for any
// other question, 404 when the history is turned off, 503 when it cannot be
// read, else the answer (history_answer.h) once the worker has it.
#include <libsoup/soup.h>

#include <string>
#include <string_view>
#include <vector>

namespace sorvane::history {

class HistoryService;

inline constexpr std::string_view kHistoryPath = "/api/history";

// `history` null: turned off.
void serve_history(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                   HistoryService* history);

}  // namespace sorvane::history
