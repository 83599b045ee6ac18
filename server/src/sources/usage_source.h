#pragma once
// What every source of usage figures provides: it starts once on the main loop
// and from then on publishes the records it owns into a RecordSink. Sources fail
// on their own; none of them can stop another.
#include <string>

#include "core/time_text.h"
#include "snapshot/provider.h"

namespace sorvane {

// How a running source is doing for one provider, in a few words for a person
// (sentence case, no full stop), and whether it currently yields figures.
struct SourceState {
  std::string text;
  bool ok = false;
};

class UsageSource {
 public:
  virtual ~UsageSource() = default;
  virtual void start() = 0;
  virtual SourceState state(Provider provider, Instant now) const = 0;
};

}  // namespace sorvane
