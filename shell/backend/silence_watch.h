#pragma once
// Notices a running backend that no longer answers, so the supervisor can restart it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "backend/child_events.h"
#include "backend/service_probe.h"

namespace quenbry {

// How often a running backend is asked, and how long it may go without answering.
inline constexpr std::chrono::seconds kProbePeriod{10};
inline constexpr std::chrono::seconds kSilenceLimit{30};

struct AnswerWatch {
  std::shared_ptr<ServiceProbe> probe;  // none: a backend is only watched for its end
  std::chrono::milliseconds period = kProbePeriod;
  std::chrono::milliseconds silence_limit = kSilenceLimit;
};

// Asks one running backend every period whether it answers, and calls `silent` once when none
// of its answers came for the silence limit, counted from the watch's start or the last answer.
// The count starts anew with each backend, so one that never answers is ended no faster than
// the restart pauses allow. Ending the watch ends its timer and its open question.
class SilenceWatch {
 public:
  SilenceWatch(ChildEvents& events, const AnswerWatch& watch, std::function<void()> silent);
  ~SilenceWatch();
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

 private:
  void ask();
  void on_answer(bool answered);
  bool silent_too_long() const;
  void give_up();

  ChildEvents& events_;
  ServiceProbe& probe_;
  const std::chrono::milliseconds period_;
  const std::chrono::milliseconds silence_limit_;
  std::function<void()> silent_;
  ChildEvents::Clock::time_point last_answer_;
  std::optional<unsigned> timer_;
  bool asking_ = false;
};

}  // namespace quenbry
