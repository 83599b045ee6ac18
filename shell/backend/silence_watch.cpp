#include "backend/silence_watch.h"

namespace quenbry {

SilenceWatch::SilenceWatch(ChildEvents& events, const AnswerWatch& watch,
                           std::function<void()> silent)
    : events_(events),
      probe_(*watch.probe),
      period_(watch.period),
      silence_limit_(watch.silence_limit),
      silent_(std::move(silent)),
      last_answer_(events.now()) {
  // A backend needs a moment to listen: the first question comes one period after its start.
  timer_ = events_.start_timer(period_, [this] { ask(); });
}

SilenceWatch::~SilenceWatch() {
  if (timer_) events_.cancel_timer(*timer_);
  if (asking_) probe_.cancel();
}

void SilenceWatch::ask() {
  timer_.reset();
  if (asking_) {
    // A question still open after a whole period went unanswered.
    probe_.cancel();
    asking_ = false;
    if (silent_too_long()) return give_up();
  }
  timer_ = events_.start_timer(period_, [this] { ask(); });
  asking_ = true;
  probe_.start([this](bool answered) { on_answer(answered); });
}

void SilenceWatch::on_answer(bool answered) {
  asking_ = false;
  if (answered) {
    last_answer_ = events_.now();
  } else if (silent_too_long()) {
    give_up();
  }
}

bool SilenceWatch::silent_too_long() const {
  return events_.now() - last_answer_ >= silence_limit_;
}

// Once said, the watch stays quiet: the backend is ending, and its end ends the watch.
void SilenceWatch::give_up() {
  if (timer_) events_.cancel_timer(*timer_);
  timer_.reset();
  silent_();
}

}  // namespace quenbry
