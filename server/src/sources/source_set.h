#pragma once
// The configured sources, built from the kinds table and running, and what
// each says of itself for every provider it feeds.
#include <memory>
#include <string>
#include <vector>

#include "sources/source_kinds.h"
#include "sources/source_report.h"

namespace sorvane {

class SourceSet {
 public:
  explicit SourceSet(const SourceContext& context);
  SourceSet(const SourceSet&) = delete;
  SourceSet& operator=(const SourceSet&) = delete;

  void start();
  // One report per provider, in the pages' order.
  std::vector<SourceReport> reports(Instant now) const;

 private:
  struct Running {
    const SourceKindInfo* kind;
    std::vector<Provider> providers;
    std::string where;
    std::unique_ptr<UsageSource> source;
  };
  std::vector<Running> running_;
};

}  // namespace sorvane
