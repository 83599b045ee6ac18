/*
 * Answers with the source set's reports as of now, as JSON, once the shared origin and method
 * checks pass, or with a 503 while there is no set.
 */
#include "http/sources_route.h"

#include "http/page_request.h"
#include "sources/source_set.h"

namespace sorvane {

void serve_sources(SoupServerMessage* message, const std::vector<std::string>& allowed_origins,
                   const SourceSet* sources) {
  if (!admit_page_request(message, allowed_origins, {SOUP_METHOD_GET, SOUP_METHOD_HEAD})) return;
  if (!sources) {
    answer_text(message, SOUP_STATUS_SERVICE_UNAVAILABLE, "sources not started\n");
    return;
  }
  answer(message, SOUP_STATUS_OK, "application/json",
         sources_json(sources->reports(to_instant(Clock::now()))));
}

}  // namespace sorvane
