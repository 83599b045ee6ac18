#pragma once
// The current snapshot of all providers. Sources replace records; listeners hear
// the whole snapshot once per change, after the current main-loop turn, so that
// several records replaced together make one event.
#include <glib.h>

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/main_loop_timer.h"
#include "snapshot/provider.h"
#include "snapshot/provider_status.h"

namespace sorvane {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Figures just read from the source, true as of `as_of`.
  virtual void publish(Provider provider, nlohmann::json record, Instant as_of) = 0;
  // The last reading again, changed only by the clock (a window reached its reset).
  virtual void reshow(Provider provider, nlohmann::json record) = 0;
  // The source looked again and its last reading still holds.
  virtual void confirm(Provider provider, Instant at) = 0;
  // The source looked and has nothing to give; `reason` says why in a few words.
  virtual void report_missing(Provider provider, std::string reason) = 0;
};

class SnapshotModel final : public RecordSink {
 public:
  using Listener = std::function<void(const std::string& snapshot_json)>;
  using Now = std::function<Instant()>;

  // Changes that only move `updated_at` or a pace are announced at most this often.
  static constexpr std::chrono::seconds kMinorChangeInterval{60};

  explicit SnapshotModel(Now now = [] { return to_instant(Clock::now()); });
  SnapshotModel(const SnapshotModel&) = delete;
  SnapshotModel& operator=(const SnapshotModel&) = delete;
  ~SnapshotModel() override;

  void set_listener(Listener listener) { listener_ = std::move(listener); }
  // A configured source will feed this provider.
  void expect(Provider provider, SourceExpectation expectation);

  void publish(Provider provider, nlohmann::json record, Instant as_of) override;
  void reshow(Provider provider, nlohmann::json record) override;
  void confirm(Provider provider, Instant at) override;
  void report_missing(Provider provider, std::string reason) override;

  // The snapshot as last announced (or the initial one).
  const std::string& current_json() const { return current_json_; }
  // Announces pending changes now instead of on the next main-loop turn.
  void flush();
  // When the snapshot will change by the clock alone (a record turning stale, or
  // a held-back minor change), if ever.
  std::optional<Instant> next_recheck() const { return next_recheck_; }

 private:
  struct Entry {
    nlohmann::json record;
    ProviderStatus status;
  };

  Entry& entry(Provider provider) { return entries_[static_cast<std::size_t>(provider)]; }
  void record_history(Provider provider, Instant at);
  void changed();
  nlohmann::json snapshot(Instant now) const;
  static gboolean on_idle(gpointer self);

  Now now_;
  std::array<Entry, 3> entries_;
  std::string current_json_;
  std::string current_significant_;
  std::optional<Instant> last_announced_;
  std::optional<Instant> next_recheck_;
  Listener listener_;
  MainLoopTimer recheck_;
  guint idle_id_ = 0;
};

}  // namespace sorvane
