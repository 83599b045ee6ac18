/*
 * Builds every configured source through its row in the kinds table, starts them on request and
 * asks them for their state. Construction and start are separate steps, so all sources exist
 * before the first one runs.
 */
#include "sources/source_set.h"

#include <algorithm>

namespace sorvane {

SourceSet::SourceSet(const SourceContext& context) {
  for (const SourceConfig& source : context.config.sources) {
    const SourceKindInfo& kind = kind_info(source.kind);
    // The pointer to the row stays valid because the table is constant and lives as long as the
    // program.
    running_.push_back(
        {&kind, providers_fed(source),
         home_relative(kind.place(source, context.environment), context.environment.home),
         kind.make(source, context)});
  }
}

void SourceSet::start() {
  for (auto& running : running_) running.source->start();
}

std::vector<SourceReport> SourceSet::reports(Instant now) const {
  std::vector<SourceReport> reports;
  for (const auto& meta : kProviders) {
    const auto feeds = [&](const Running& r) {
      return std::find(r.providers.begin(), r.providers.end(), meta.provider) != r.providers.end();
    };
    // When several sources feed one provider, the first in configuration order is the one
    // reported.
    const auto found = std::find_if(running_.begin(), running_.end(), feeds);
    reports.push_back(found == running_.end()
                          ? unconfigured_report(meta.provider)
                          : SourceReport{meta.provider, found->kind->label, found->where,
                                         found->source->state(meta.provider, now)});
  }
  return reports;
}

}  // namespace sorvane
