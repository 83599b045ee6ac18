#pragma once
// The current snapshot of all providers. Sources replace records; listeners hear
// the whole snapshot once per change, after the current main-loop turn, so that
// several records replaced together make one event.
#include <glib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "snapshot/provider.h"

namespace sorvane {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void publish(Provider provider, nlohmann::json record) = 0;
};

class SnapshotModel final : public RecordSink {
 public:
  using Listener = std::function<void(const std::string& snapshot_json)>;

  SnapshotModel();
  SnapshotModel(const SnapshotModel&) = delete;
  SnapshotModel& operator=(const SnapshotModel&) = delete;
  ~SnapshotModel() override;

  void set_listener(Listener listener) { listener_ = std::move(listener); }
  void publish(Provider provider, nlohmann::json record) override;

  // The snapshot as last announced (or the initial one).
  const std::string& current_json() const { return current_json_; }
  // Announces pending changes now instead of on the next main-loop turn.
  void flush();

 private:
  static gboolean on_idle(gpointer self);

  nlohmann::json snapshot_;
  std::string current_json_;
  Listener listener_;
  guint idle_id_ = 0;
};

}  // namespace sorvane
