#pragma once
// The usage history as the main loop sees it: snapshots go in and questions
// are asked without ever waiting on the disk. One worker thread owns the
// database; answers and log lines come back on the main loop.
#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/config.h"
#include "core/environment.h"
#include "core/time_text.h"

namespace sorvane {
class Logger;
}

namespace sorvane::history {

class HistoryDatabase;

struct HistorySettings {
  std::filesystem::path file;
  std::chrono::days retention{kDefaultHistoryRetentionDays};
};

// Where the configuration puts the history; none when it turns it off.
std::optional<HistorySettings> history_settings(const ServerConfig& config,
                                                const UserEnvironment& environment);

struct HistoryReply {
  bool available = false;  // false: the history could not be opened or read (said on the log)
  std::string json;        // the answer (see history_answer.h)
};

class HistoryService {
 public:
  using Now = std::function<Instant()>;
  using Reply = std::function<void(HistoryReply)>;

  // Snapshots waiting beyond this (a stalled disk) are dropped oldest first:
  // each one holds every figure, so only passing figures are lost.
  static constexpr std::size_t kMaxWaitingSnapshots = 256;
  static constexpr std::chrono::hours kFoldEvery{6};
  static constexpr std::chrono::minutes kRetryOpenEvery{10};

  // Opens the database on the worker; the main loop goes on meanwhile.
  HistoryService(
      HistorySettings settings, Logger& log, Now now = [] { return to_instant(Clock::now()); });
  HistoryService(const HistoryService&) = delete;
  HistoryService& operator=(const HistoryService&) = delete;
  // Stores what is still waiting, then stops the worker.
  ~HistoryService();

  // The snapshot as announced; its real figures are stored if they changed.
  void record(const std::string& snapshot_json);
  // The last `days` days, answered on the main loop.
  void query(int days, Reply reply);

 private:
  struct Task {
    std::string snapshot;  // empty for a question
    Instant received;
    int days = 0;
    Reply reply;
  };

  void work();
  void open();
  void store(const Task& task);
  void answer(Task task);
  void fold_when_due();
  void set_aside_damaged();
  void say(bool warning, std::string line);  // from the worker, logged on the main loop
  void post(std::function<void()> on_main_loop);
  void write_log_lines();

  HistorySettings settings_;
  Logger& log_;
  Now now_;
  GMainContext* context_;
  std::shared_ptr<HistoryService*> alive_;  // posted calls run only while it holds

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::size_t waiting_snapshots_ = 0;
  bool stopping_ = false;
  bool dropped_said_ = false;
  std::vector<std::pair<bool, std::string>> log_lines_;

  // Worker only.
  std::unique_ptr<HistoryDatabase> database_;
  std::optional<Instant> open_failed_at_;
  bool write_failing_ = false;
  std::optional<Instant> folded_at_;

  std::thread worker_;
};

}  // namespace sorvane::history
