#pragma once
#include <chrono>

#include "core/main_loop_timer.h"
#include "core/time_text.h"
#include "snapshot/snapshot_model.h"
#include "sources/usage_source.h"

namespace sorvane {

// Plays the demo script, one frame per push interval.
class DemoSource final : public UsageSource {
 public:
  DemoSource(RecordSink& sink, std::chrono::milliseconds push_interval);
  void start() override;
  SourceState state(Provider provider, Instant now) const override;

 private:
  void publish_frame();

  RecordSink& sink_;
  std::chrono::milliseconds push_interval_;
  std::chrono::steady_clock::time_point started_steady_;
  Instant started_;
  MainLoopTimer timer_;
};

}  // namespace sorvane
