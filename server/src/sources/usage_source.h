#pragma once
// What every source of usage figures provides: it starts once on the main loop
// and from then on publishes the records it owns into a RecordSink. Sources fail
// on their own; none of them can stop another.
namespace sorvane {

class UsageSource {
 public:
  virtual ~UsageSource() = default;
  virtual void start() = 0;
};

}  // namespace sorvane
