/*
 * Hands usage snapshots and questions from the main loop to one worker thread through a queue
 * guarded by mutex_, and brings replies and log lines back through the GLib main context. record()
 * and query() only append a task and wake the worker; work() takes the tasks in order, stores or
 * answers each, then folds old rows when that is due. While the worker runs, the database and its
 * failure marks belong to it alone and need no lock. Shutdown depends on its order: join the
 * worker, release alive_, then write the log lines left over.
 */
#include "history/history_service.h"

#include <algorithm>

#include "core/json_text.h"
#include "core/log.h"
#include "history/history_database.h"
#include "history/history_file.h"
#include "history/snapshot_readings.h"

namespace sorvane::history {
namespace {

// A queued call may hold a bare `this`, so it carries a weak pointer that tells run_posted()
// whether the service still exists.
struct Posted {
  std::weak_ptr<HistoryService*> alive;
  std::function<void()> call;
};

gboolean run_posted(gpointer data) {
  auto* posted = static_cast<Posted*>(data);
  if (!posted->alive.expired()) posted->call();
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<HistorySettings> history_settings(const ServerConfig& config,
                                                const UserEnvironment& environment) {
  if (!config.history_enabled) return std::nullopt;
  return HistorySettings{config.history_path.empty()
                             ? environment.state_home / "sorvane" / "history.sqlite3"
                             : config.history_path,
                         std::chrono::days(config.history_retention_days)};
}

HistoryService::HistoryService(HistorySettings settings, Logger& log, Now now)
    : settings_(std::move(settings)),
      log_(log),
      now_(std::move(now)),
      context_(g_main_context_ref_thread_default()),
      alive_(std::make_shared<HistoryService*>(this)) {
  // Started in the body, after every member is constructed, because work() uses the mutex, the
  // queue and alive_ right away.
  worker_ = std::thread([this] { work(); });
}

HistoryService::~HistoryService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
  // Calls still queued in the main context now find the pointer expired and do nothing. This must
  // follow the join, since the worker copies alive_ in post().
  alive_.reset();
  // The posted call that would have written these lines is now skipped, so they are written
  // directly.
  write_log_lines();
  tasks_.clear();  // unanswered questions: their replies belong to the main loop
  g_main_context_unref(context_);
}

void HistoryService::record(const std::string& snapshot_json) {
  bool dropped = false;
  {
    std::lock_guard lock(mutex_);
    if (waiting_snapshots_ >= kMaxWaitingSnapshots) {
      // Only snapshots are dropped; questions ahead of the oldest one keep their place in the
      // queue.
      const auto oldest = std::find_if(tasks_.begin(), tasks_.end(),
                                       [](const Task& task) { return !task.snapshot.empty(); });
      tasks_.erase(oldest);
      --waiting_snapshots_;
      dropped = true;
    }
    // The time is taken on arrival, so a snapshot that waits behind a slow disk is not dated by
    // when it was stored.
    tasks_.push_back(Task{snapshot_json, now_(), 0, {}});
    ++waiting_snapshots_;
  }
  wake_.notify_one();
  if (dropped && !dropped_said_) {
    dropped_said_ = true;
    log_.warn("history: the disk is too slow; some passing figures were not stored");
  }
}

void HistoryService::query(int days, Reply reply) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(Task{{}, {}, days, std::move(reply)});
  }
  wake_.notify_one();
}

void HistoryService::work() {
  open();
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Once stopping, what is waiting is still stored; questions are left unanswered.
      auto next = tasks_.begin();
      if (stopping_)
        next = std::find_if(tasks_.begin(), tasks_.end(),
                            [](const Task& waiting) { return !waiting.snapshot.empty(); });
      if (next == tasks_.end()) return;
      // The task leaves the queue under the lock and is worked on without it, so the main loop can
      // keep adding tasks during a slow write.
      task = std::move(*next);
      tasks_.erase(next);
      if (!task.snapshot.empty()) --waiting_snapshots_;
    }
    if (task.snapshot.empty()) {
      answer(std::move(task));
    } else {
      store(task);
    }
    fold_when_due();
  }
}

void HistoryService::open() {
  const Instant now = now_();
  auto opened = HistoryDatabase::open(settings_.file, now);
  if (!opened) {
    // Said once; tried again now and then, quietly, in case the folder is fixed.
    if (!open_failed_at_) say(true, "history off: " + opened.error());
    // Renewed at each failure, so the next attempt is timed from this one. While set, it also
    // keeps the same failure from being logged again.
    open_failed_at_ = now;
    return;
  }
  if (open_failed_at_) say(false, "history on: " + settings_.file.string());
  open_failed_at_.reset();
  if (const auto& aside = opened.value().set_aside_as)
    say(true, "history: " + settings_.file.string() + " could not be read; kept as " +
                  aside->string() + ", a fresh one started");
  database_ = std::move(opened.value().database);
}

void HistoryService::set_aside_damaged() {
  // The connection is closed before its file is set aside and a fresh one is opened in its place.
  database_.reset();
  auto aside = set_aside(settings_.file, now_());
  if (!aside) {
    say(true, "history off: " + settings_.file.string() + " is damaged; " + aside.error());
    return;
  }
  say(true, "history: " + settings_.file.string() + " is damaged; kept as " +
                aside.value().string() + ", a fresh one started");
  open();
}

void HistoryService::store(const Task& task) {
  // With a failure at 12:00, a snapshot at 12:09 is let go without touching the disk, and one at
  // 12:10 tries to open again.
  if (!database_ && open_failed_at_ && now_() - *open_failed_at_ >= kRetryOpenEvery) open();
  if (!database_) return;
  const nlohmann::json snapshot = parse_json(task.snapshot);
  const std::vector<QuotaSample> readings = quota_samples(snapshot, task.received);
  if (readings.empty()) return;
  auto stored = database_->record(readings);
  // The readings that ran into the damage get one more try on the fresh file, so they are not lost
  // with the old one.
  if (!stored && database_->damaged()) {
    set_aside_damaged();
    if (!database_) return;
    stored = database_->record(readings);
  }
  if (!stored) {
    // A full disk or a folder made read-only: said once, tried again with each change.
    if (!write_failing_) say(true, "history not stored: " + stored.error());
    write_failing_ = true;
  } else if (write_failing_) {
    write_failing_ = false;
    say(false, "history stored again");
  }
}

void HistoryService::answer(Task task) {
  HistoryReply reply;
  if (database_) {
    const Instant to = now_();
    const Instant from = to - std::chrono::days(task.days);
    auto found = database_->query(from, to);
    // `found` keeps its error, so this question is still answered as unavailable; later ones read
    // the fresh file.
    if (!found && database_->damaged()) set_aside_damaged();
    if (found) {
      reply = HistoryReply{true, answer_json(from, to, found.value())};
    } else {
      say(true, "history not read: " + found.error());
    }
  }
  // Posted on every path: without a database or after a failed read, the reply goes out with
  // `available` still false.
  post([reply = std::move(reply), call = std::move(task.reply)]() mutable {
    call(std::move(reply));
  });
}

void HistoryService::fold_when_due() {
  if (!database_) return;
  const Instant now = now_();
  if (folded_at_ && now - *folded_at_ < kFoldEvery) return;
  // Noted before the attempt, so a failed fold also waits kFoldEvery. With nothing noted yet, the
  // first task handled with an open database folds at once.
  folded_at_ = now;
  auto folded = database_->fold(now - settings_.retention);
  if (!folded) {
    say(true, "history not folded: " + folded.error());
  } else if (folded.value() > 0) {
    say(false, "history: " + std::to_string(folded.value()) + " changes older than " +
                   std::to_string(settings_.retention.count()) + " days folded into their windows");
  }
}

void HistoryService::say(bool warning, std::string line) {
  bool first;
  {
    std::lock_guard lock(mutex_);
    // Only a line that finds the list empty posts a call; lines added before that call runs are
    // written by it too.
    first = log_lines_.empty();
    log_lines_.emplace_back(warning, std::move(line));
  }
  if (first) post([this] { write_log_lines(); });
}

void HistoryService::write_log_lines() {
  std::vector<std::pair<bool, std::string>> lines;
  {
    std::lock_guard lock(mutex_);
    lines.swap(log_lines_);
  }
  for (const auto& [warning, line] : lines) warning ? log_.warn(line) : log_.info(line);
}

void HistoryService::post(std::function<void()> on_main_loop) {
  // The destroy callback frees the Posted, whether its call ran or was skipped.
  g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &run_posted,
                             new Posted{alive_, std::move(on_main_loop)},
                             [](gpointer data) { delete static_cast<Posted*>(data); });
}

}  // namespace sorvane::history
