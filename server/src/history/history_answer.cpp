/*
 * Turns the series read from the history into the JSON text the page receives. answer_json writes
 * the outer object by hand and builds and dumps one quota's object at a time, so memory holds the
 * text plus a single quota's tree.
 */
#include "history/history_answer.h"

#include <nlohmann/json.hpp>

namespace sorvane::history {
namespace {

using nlohmann::json;

json instant_or_null(const std::optional<Instant>& at) {
  // Both branches are wrapped in json because the conditional operator needs one common type.
  return at ? json(format_instant(*at)) : json(nullptr);
}

// Relies on Instant counting whole seconds: 5 s becomes 5000.
std::int64_t epoch_ms(Instant at) { return at.time_since_epoch().count() * 1000; }

}  // namespace

// Written a quota at a time: the whole answer never exists as a document.
std::string answer_json(Instant from, Instant to, const std::vector<QuotaSeries>& quotas) {
  std::string out = R"({"from":)" + json(format_instant(from)).dump() + R"(,"quotas":[)";
  bool first = true;
  for (const QuotaSeries& quota : quotas) {
    json points = json::array();
    for (const Point& point : quota.points) points.push_back({epoch_ms(point.at), point.used_pct});
    json windows = json::array();
    // A list of pairs that each start with a string becomes a JSON object, while the number pair
    // above becomes a two-element array.
    for (const WindowSummary& window : quota.windows)
      windows.push_back({{"resets_at", format_instant(window.resets_at)},
                         {"peak_used_pct", window.peak_used_pct},
                         {"reached_at", instant_or_null(window.reached_at)}});
    if (!first) out += ',';
    first = false;
    out +=
        json{{"provider", std::string(info(quota.key.provider).key)},
             {"id", quota.key.id},
             {"label", quota.label},
             {"window_minutes", quota.window_minutes ? json(*quota.window_minutes) : json(nullptr)},
             {"points", std::move(points)},
             {"windows", std::move(windows)}}
            .dump();
  }
  out += R"(],"to":)" + json(format_instant(to)).dump() + "}";
  return out;
}

}  // namespace sorvane::history
