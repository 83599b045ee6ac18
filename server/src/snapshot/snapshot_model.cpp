#include "snapshot/snapshot_model.h"

#include "snapshot/usage_record.h"

namespace sorvane {

SnapshotModel::SnapshotModel() : snapshot_(default_snapshot()), current_json_(snapshot_.dump()) {}

SnapshotModel::~SnapshotModel() {
  if (idle_id_ != 0) g_source_remove(idle_id_);
}

void SnapshotModel::publish(Provider provider, nlohmann::json record) {
  snapshot_[std::string(info(provider).key)] = std::move(record);
  if (idle_id_ == 0) idle_id_ = g_idle_add(&SnapshotModel::on_idle, this);
}

void SnapshotModel::flush() {
  if (idle_id_ != 0) {
    g_source_remove(idle_id_);
    idle_id_ = 0;
  }
  std::string next = snapshot_.dump();
  if (next == current_json_) return;
  current_json_ = std::move(next);
  if (listener_) listener_(current_json_);
}

gboolean SnapshotModel::on_idle(gpointer self) {
  auto* model = static_cast<SnapshotModel*>(self);
  model->idle_id_ = 0;
  model->flush();
  return G_SOURCE_REMOVE;
}

}  // namespace sorvane
