/*
 * Keeps one record and status per provider and turns bursts of changes into single announcements.
 * Mutators edit their entry and call changed(), which queues one idle callback; that runs flush(),
 * which builds the whole snapshot, compares it with the text last announced and either calls the
 * listener or holds a minor change back. flush() also arms one timer for the next moment at which
 * the clock alone could alter the outcome.
 */
#include "snapshot/snapshot_model.h"

#include <algorithm>

#include "snapshot/legacy_fields.h"
#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

// What a page would notice: everything but the exact age of the figures and the
// paces derived from it, which drift with every quiet poll.
std::string significant_text(nlohmann::json snapshot) {
  for (auto& [key, record] : snapshot.items()) {
    record.erase("updated_at");
    record.erase("pace");
    record.erase("pace_secondary");
    if (auto quotas = record.find("quotas"); quotas != record.end() && quotas->is_array())
      for (auto& quota : *quotas)
        if (quota.is_object()) quota.erase("pace");
  }
  return snapshot.dump();
}

}  // namespace

// The initial snapshot becomes the baseline without being announced. last_announced_ stays unset,
// so the first change goes out at once even when it is minor.
SnapshotModel::SnapshotModel(Now now) : now_(std::move(now)) {
  for (const auto& meta : kProviders) entry(meta.provider).record = default_record(meta.provider);
  const nlohmann::json initial = snapshot(now_());
  current_json_ = initial.dump();
  current_significant_ = significant_text(initial);
}

SnapshotModel::~SnapshotModel() {
  // The queued callback holds a raw pointer to this model and must not outlive it.
  if (idle_id_ != 0) g_source_remove(idle_id_);
}

void SnapshotModel::expect(Provider provider, SourceExpectation expectation) {
  entry(provider).status.expected = expectation;
  changed();
}

void SnapshotModel::publish(Provider provider, nlohmann::json record, Instant as_of) {
  Entry& target = entry(provider);
  complete_quotas(provider, record);
  target.record = std::move(record);
  // Capped at now, since a reading dated in the future would count as fresh for too long.
  target.status.updated_at = std::min(as_of, now_());
  target.status.missing_reason.clear();
  record_history(provider, *target.status.updated_at);
  changed();
}

void SnapshotModel::reshow(Provider provider, nlohmann::json record) {
  Entry& target = entry(provider);
  complete_quotas(provider, record);
  target.record = std::move(record);
  // updated_at stays put, because the clock moved the figures and the source confirmed nothing.
  // Before a first publish() there is no reading worth recording.
  if (target.status.updated_at) record_history(provider, now_());
  changed();
}

void SnapshotModel::confirm(Provider provider, Instant at) {
  Entry& target = entry(provider);
  if (!target.status.updated_at) return;
  // Never moves back and never passes now: from 12:00, a confirmation for 11:50 leaves 12:00, and
  // one for 13:00 arriving at 12:30 gives 12:30.
  target.status.updated_at = std::max(*target.status.updated_at, std::min(at, now_()));
  target.status.missing_reason.clear();
  changed();
}

void SnapshotModel::report_missing(Provider provider, std::string reason) {
  entry(provider).status.missing_reason = std::move(reason);
  changed();
}

void SnapshotModel::record_history(Provider provider, Instant at) {
  Entry& target = entry(provider);
  target.status.record_history(target.record, at);
}

void SnapshotModel::changed() {
  if (idle_id_ == 0) idle_id_ = g_idle_add(&SnapshotModel::on_idle, this);
}

nlohmann::json SnapshotModel::snapshot(Instant now) const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& meta : kProviders) {
    const Entry& source = entries_[static_cast<std::size_t>(meta.provider)];
    out[std::string(meta.key)] = status_record(meta.provider, source.record, source.status, now);
  }
  return out;
}

void SnapshotModel::flush() {
  if (idle_id_ != 0) {
    g_source_remove(idle_id_);
    idle_id_ = 0;
  }
  const Instant now = now_();
  const nlohmann::json next = snapshot(now);
  std::string next_text = next.dump();

  std::optional<Instant> recheck;
  auto wake_at = [&recheck](Instant at) { recheck = recheck ? std::min(*recheck, at) : at; };
  for (const Entry& source : entries_) {
    const auto& status = source.status;
    // Only a record that is still fresh needs a wake-up; one already stale has no such moment
    // ahead.
    if (status.updated_at && status.expected &&
        !is_stale(*status.updated_at, status.expected->stale_after, now) &&
        status.expected->stale_after.count() > 0)
      wake_at(stale_from(*status.updated_at, status.expected->stale_after));
  }

  if (next_text != current_json_) {
    std::string significant = significant_text(next);
    const bool minor = significant == current_significant_;
    // A minor change 20 s after the last announcement waits the other 40 s. current_json_ keeps
    // the announced text meanwhile, so the later flush() finds the difference again.
    if (minor && last_announced_ && now - *last_announced_ < kMinorChangeInterval) {
      wake_at(*last_announced_ + kMinorChangeInterval);
    } else {
      current_json_ = std::move(next_text);
      current_significant_ = std::move(significant);
      last_announced_ = now;
      if (listener_) listener_(current_json_);
    }
  }

  next_recheck_ = recheck;
  if (recheck) {
    // The floor of one second keeps a moment already reached from re-arming the timer without
    // delay.
    const auto delay = std::chrono::milliseconds(
        std::max<std::chrono::seconds>(*recheck - now, std::chrono::seconds(1)));
    recheck_.start_once(delay, [this] { flush(); });
  } else {
    recheck_.stop();
  }
}

gboolean SnapshotModel::on_idle(gpointer self) {
  auto* model = static_cast<SnapshotModel*>(self);
  // Cleared before flush(), which would otherwise remove the source now being dispatched. A change
  // made by the listener can then queue a new callback.
  model->idle_id_ = 0;
  model->flush();
  return G_SOURCE_REMOVE;
}

}  // namespace sorvane
