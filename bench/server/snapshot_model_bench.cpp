// What the status fields cost the service per snapshot: a flush now decorates every record
// (availability, age, staleness, pace from the history) and compares the snapshot twice;
// before, it only dumped the records. Run by hand: build/snapshot-model-bench.
#include <benchmark/benchmark.h>
#include <glib.h>

#include "snapshot/snapshot_model.h"
#include "snapshot/usage_record.h"

namespace sorvane {
namespace {

const Instant kStart = *parse_instant("2025-06-01T12:00:00Z");

ProviderUsage usage_at(double used) {
  ProviderUsage usage;
  usage.quotas = {{"five_hour", "5-hour", used, kStart + std::chrono::hours(3), 300},
                  {"seven_day", "Weekly", used / 2, kStart + std::chrono::hours(80), 10080}};
  return usage;
}

// The model as it stands after half an hour of readings every five seconds.
struct FilledModel {
  Instant now = kStart;
  SnapshotModel model{[this] { return now; }};
  double used = 10;
  FilledModel() {
    for (const auto& meta : kProviders)
      model.expect(meta.provider, {std::chrono::minutes(3), false});
    for (int i = 0; i < 360; ++i) next_reading();
  }
  void next_reading() {
    now += std::chrono::seconds(5);
    used += 0.01;
    for (const auto& meta : kProviders)
      model.publish(meta.provider, record_json(meta.provider, usage_at(used)), now);
    model.flush();
  }
};

void BM_FlushWithStatus(benchmark::State& state) {
  FilledModel filled;
  for (auto _ : state) filled.next_reading();
  benchmark::DoNotOptimize(filled.model.current_json());
}
BENCHMARK(BM_FlushWithStatus);

// The work a flush did before: the three records as published, dumped once.
void BM_FlushRecordsOnly(benchmark::State& state) {
  double used = 10;
  nlohmann::json snapshot = default_snapshot();
  std::string current;
  for (auto _ : state) {
    used += 0.01;
    for (const auto& meta : kProviders)
      snapshot[std::string(meta.key)] = record_json(meta.provider, usage_at(used));
    std::string next = snapshot.dump();
    if (next != current) current = std::move(next);
  }
  benchmark::DoNotOptimize(current);
}
BENCHMARK(BM_FlushRecordsOnly);

void BM_HistoryAddAndPace(benchmark::State& state) {
  QuotaHistory history;
  Instant at = kStart;
  double used = 0;
  for (auto _ : state) {
    at += std::chrono::seconds(5);
    used += 0.01;
    history.add(at, used, kStart + std::chrono::hours(100));
    benchmark::DoNotOptimize(history.pace(at));
  }
}
BENCHMARK(BM_HistoryAddAndPace);

}  // namespace
}  // namespace sorvane

BENCHMARK_MAIN();
