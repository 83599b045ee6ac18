#pragma once
// The history on disk: one SQLite connection, used by one thread only.
//
// quotas:  key, provider, quota_id, label, window_minutes
//          one per named quota ever seen, named as last read
// changes: quota, at, used_bp, resets_at
//          one per change of a figure, keyed (quota, at) for range reads
// slices:  quota, start, low_at, low_bp, high_at, high_bp
//          each quarter hour's lowest and highest figure: long ranges read these
// windows: quota, resets_at, peak_bp, reached_at, first_at, last_at
//          kept up to date with every change; what stays of rows past the
//          retention period
// Times are Unix seconds (UTC); shares are basis points (hundredths of a
// percent), which keeps a row at about twenty bytes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "history/history_answer.h"
#include "history/quota_sample.h"
#include "history/sqlite_handle.h"

namespace sorvane::history {

inline constexpr int kSchemaVersion = 1;
// Each slice holds this much time; ranges longer than kRawRange are drawn from
// slices, which are then finer than the thinning (kMaxPointsPerQuota) needs.
inline constexpr std::chrono::minutes kSliceLength{15};
inline constexpr std::chrono::days kRawRange{6};

class HistoryDatabase {
 public:
  struct Opened {
    std::unique_ptr<HistoryDatabase> database;
    // Where a damaged file found in its place went.
    std::optional<std::filesystem::path> set_aside_as;
  };

  // The database at `file`, its folder created if need be. A file that is not
  // a sound database (damaged, or not one at all) is renamed aside and a fresh
  // one started; any other failure (no room, no permission, a newer schema)
  // answers why.
  static Result<Opened> open(const std::filesystem::path& file, Instant now);

  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;
  ~HistoryDatabase();

  // Stores the readings that change a figure; answers how many rows that added.
  Result<std::size_t> record(const std::vector<QuotaSample>& readings);
  // Folds rows older than `cutoff` into their windows' summaries, in one
  // transaction; answers how many rows went.
  Result<std::size_t> fold(Instant cutoff);
  // Every quota with figures between from and to, thinned, in provider order.
  Result<std::vector<QuotaSeries>> query(Instant from, Instant to);

  // The last failure came from a damaged file.
  bool damaged() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Quota {
    std::int64_t key = 0;
    std::string label;
    std::optional<int> window_minutes;
    std::optional<StoredChange> last;
  };

  HistoryDatabase(std::filesystem::path file, Connection db);
  static Result<std::unique_ptr<HistoryDatabase>> connect(const std::filesystem::path& file,
                                                          bool& damaged);
  Result<void> prepare_statements();
  Result<void> load_quotas();
  Result<std::int64_t> quota_key(const QuotaKey& key, const Figure& named);
  Result<void> put_change(std::int64_t quota, const StoredChange& change);
  Result<void> put_slice(std::int64_t quota, const StoredChange& change);
  Result<void> put_window(std::int64_t quota, const StoredChange& change);
  Result<void> fold_quota(std::int64_t quota, Instant cutoff, std::size_t& folded);
  Result<void> add_points(std::int64_t quota, Instant from, Instant to, PointThinner& points);
  Result<QuotaSeries> series(const QuotaKey& key, const Quota& quota, Instant from, Instant to);
  Result<void> done(Statement& statement);  // steps a statement that answers no rows
  Result<void> failure(const std::string& what);
  void rollback();

  std::filesystem::path file_;
  Connection db_;
  int last_error_ = 0;
  std::map<QuotaKey, Quota> quotas_;

  // Declared after the connection, so finalized before it closes.
  Statement add_quota_, rename_quota_, add_change_, last_before_, rows_between_, delete_before_,
      put_slice_, slices_between_, delete_slices_before_, find_window_, put_window_,
      windows_touching_;
};

}  // namespace sorvane::history
