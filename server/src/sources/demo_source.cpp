#include "sources/demo_source.h"

#include "sources/demo_script.h"

namespace sorvane {

DemoSource::DemoSource(RecordSink& sink, std::chrono::milliseconds push_interval)
    : sink_(sink), push_interval_(push_interval) {}

void DemoSource::start() {
  started_steady_ = std::chrono::steady_clock::now();
  started_ = to_instant(Clock::now());
  publish_frame();
  timer_.start_repeating(push_interval_, [this] { publish_frame(); });
}

SourceState DemoSource::state(Provider, Instant) const {
  return {"Demo figures, not read from this machine", true};
}

void DemoSource::publish_frame() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started_steady_);
  const DemoFrame frame = demo_frame(elapsed, started_);
  const Instant now = to_instant(Clock::now());
  sink_.publish(Provider::claude, record_json(Provider::claude, frame.claude), now);
  sink_.publish(Provider::codex, record_json(Provider::codex, frame.codex), now);
  sink_.publish(Provider::antigravity, record_json(Provider::antigravity, frame.antigravity), now);
}

}  // namespace sorvane
