// What the usage history costs: a year of one change a minute for nine quotas.
//
//   history-bench [--db FILE] [--runs N]
//
// Builds FILE (default build/bench/history/year.sqlite3) through the store's
// own write path when it is not there yet, then prints: the database's size,
// what a stored change costs the main loop (and the worker), the time of
// /api/history?days=30 (and 400) from the real service, and the service's
// memory with that database and with a month of figures. Times are medians of --runs.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "history/history_database.h"
#include "history/history_service.h"
#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace sorvane;
using namespace sorvane::history;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::minutes;

struct QuotaPlan {
  Provider provider;
  const char* id;
  const char* label;
  std::optional<int> window;  // minutes; none: no reset known
  double per_window;          // how much of the quota a window uses up (over 1: it runs out)
};

constexpr QuotaPlan kQuotas[] = {
    {Provider::claude, "five_hour", "5-hour", 300, 1.2},
    {Provider::claude, "seven_day", "Weekly", 10080, 0.9},
    {Provider::claude, "seven_day_sonnet", "Weekly · Sonnet", 10080, 0.5},
    {Provider::claude, "seven_day_opus", "Weekly · Opus", 10080, 0.3},
    {Provider::claude, "extra_usage", "Extra usage", std::nullopt, 0.7},
    {Provider::codex, "five_hour", "5-hour", 300, 0.8},
    {Provider::codex, "weekly", "Weekly", 10080, 1.1},
    {Provider::antigravity, "gemini", "Gemini", 300, 0.6},
    {Provider::antigravity, "claude", "Claude", 300, 1.0},
};
constexpr int kMinutesInAYear = 365 * 24 * 60;

// The figure of a quota `minute` minutes into the year. It moves every minute:
// even minutes sit on even hundredths, odd minutes on odd ones.
Figure figure_at(const QuotaPlan& plan, Instant start, long minute) {
  const long window = plan.window.value_or(30 * 24 * 60);
  const long into = minute % window;
  const double share =
      std::min(99.98, 100.0 * plan.per_window * static_cast<double>(into) / window);
  const double used = (2 * std::floor(share * 50) + static_cast<double>(minute % 2)) / 100;
  std::optional<Instant> reset;
  if (plan.window) reset = start + minutes(minute - into + window);
  return Figure{used, reset, plan.label, plan.window};
}

std::vector<QuotaSample> readings_at(Instant start, long minute) {
  std::vector<QuotaSample> readings;
  for (const QuotaPlan& plan : kQuotas)
    readings.push_back(
        {{plan.provider, plan.id}, figure_at(plan, start, minute), start + minutes(minute)});
  return readings;
}

// The snapshot the model would announce at that minute, quotas and all.
std::string snapshot_at(Instant start, long minute) {
  nlohmann::json snapshot = nlohmann::json::object();
  for (const auto& meta : kProviders)
    snapshot[std::string(meta.key)] = {{"available", true},
                                       {"updated_at", format_instant(start + minutes(minute))},
                                       {"rate_limit_pct", 0},
                                       {"quotas", nlohmann::json::array()}};
  for (const QuotaPlan& plan : kQuotas) {
    const Figure f = figure_at(plan, start, minute);
    snapshot[std::string(info(plan.provider).key)]["quotas"].push_back(
        {{"id", plan.id},
         {"label", plan.label},
         {"used_pct", f.used_pct},
         {"resets_at",
          f.resets_at ? nlohmann::json(format_instant(*f.resets_at)) : nlohmann::json()},
         {"window_minutes", plan.window ? nlohmann::json(*plan.window) : nlohmann::json()},
         {"pace", nullptr}});
  }
  return snapshot.dump();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(p * (values.size() - 1))];
}

double ms_since(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

std::uintmax_t file_bytes(const std::filesystem::path& file) {
  std::uintmax_t total = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file.string() + suffix, error);
    if (!error) total += size;
  }
  return total;
}

// `span` minutes up to `end`, written as the worker writes: one transaction per snapshot.
void generate(const std::filesystem::path& file, Instant end, long span = kMinutesInAYear) {
  std::filesystem::create_directories(file.parent_path());
  const Instant start = end - minutes(span);
  auto opened = HistoryDatabase::open(file, end);
  if (!opened) throw std::runtime_error(opened.error());
  auto& db = *opened.value().database;
  std::size_t rows = 0;
  const auto began = SteadyClock::now();
  for (long minute = 0; minute < span; ++minute) {
    auto added = db.record(readings_at(start, minute));
    if (!added) throw std::runtime_error(added.error());
    rows += added.value();
    if (minute % (30 * 24 * 60) == 0)
      std::fprintf(stderr, "  generating: day %ld\n", minute / 1440);
  }
  const double seconds = ms_since(began) / 1000;
  std::printf("generated %zu rows in %.0f s: %.1f µs per stored change on the worker\n", rows,
              seconds, seconds * 1e6 / static_cast<double>(rows));
}

// The main loop's share of storing: HistoryService::record on a snapshot in
// which all nine quotas moved, against the big file with its worker busy.
void main_loop_cost(const std::filesystem::path& file, int runs) {
  Logger log({});
  const Instant end = to_instant(Clock::now());
  HistoryService service(HistorySettings{file, std::chrono::days(400)}, log);
  // Measured once the worker has opened and checked the file.
  bool opened = false;
  service.query(1, [&opened](HistoryReply) { opened = true; });
  while (!opened) g_main_context_iteration(nullptr, TRUE);
  std::vector<std::string> snapshots;
  for (int i = 0; i < runs; ++i) snapshots.push_back(snapshot_at(end, i + 1));
  std::vector<double> micros;
  for (const std::string& snapshot : snapshots) {
    const auto began = SteadyClock::now();
    service.record(snapshot);
    micros.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - began).count());
    // About as often as the model could announce, and the worker keeps up.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  std::printf(
      "main loop per snapshot of 9 changes: median %.1f µs, p99 %.1f µs, max %.1f µs "
      "(%.2f µs per change)\n",
      median(micros), percentile(micros, 0.99), percentile(micros, 1.0), median(micros) / 9);
}

long status_kib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
  return -1;
}

struct ServiceFigures {
  double days30_ms = 0;
  double days400_ms = 0;
  double first_answer_ms = 0;
  std::size_t answer_bytes = 0;
  long rss_kib = 0;
  long peak_kib = 0;
};

// The real service on `file`, asked repeatedly over loopback.
ServiceFigures measure_service(const std::filesystem::path& file, int runs) {
  sorvane::testing::TempDir dir;
  const auto usage = dir / "usage.json";
  sorvane::testing::write_file(usage,
                               R"({"claude": {"rate_limit_pct": 1, "rate_limit_pct_secondary": 1},
                 "codex": {"rate_limit_pct": 1}, "antigravity": {"rate_limit_pct": 1,
                 "rate_limit_pct_secondary": 1}})");
  nlohmann::json config = {{"port", 0},
                           {"history", file.string()},
                           {"sources", {{{"type", "file"}, {"path", usage.string()}}}}};
  sorvane::testing::write_file(dir / "sorvane.json", config.dump());
  const auto started = SteadyClock::now();
  sorvane::testing::ServerProcess server(dir / "sorvane.json", dir.path());
  ServiceFigures figures;
  // The first answer waits for the worker to open (and check) the file.
  for (;;) {
    const auto response = sorvane::testing::http_request(
        server.port(), "GET", "/api/history?days=30", {}, std::chrono::seconds(120));
    if (response.status == 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  figures.first_answer_ms = ms_since(started);
  for (const auto& [days, into] :
       {std::pair{30, &figures.days30_ms}, std::pair{400, &figures.days400_ms}}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const auto began = SteadyClock::now();
      const auto response = sorvane::testing::http_request(
          server.port(), "GET", "/api/history?days=" + std::to_string(days), {},
          std::chrono::seconds(60));
      times.push_back(ms_since(began));
      if (response.status != 200)
        throw std::runtime_error("answer " + std::to_string(response.status));
      if (days == 30) figures.answer_bytes = response.body.size();
    }
    *into = median(times);
  }
  figures.rss_kib = status_kib(server.process().pid(), "VmRSS:");
  figures.peak_kib = status_kib(server.process().pid(), "VmHWM:");
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path file = "build/bench/history/year.sqlite3";
  int runs = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--db") file = argv[i + 1];
    if (name == "--runs") runs = std::stoi(argv[i + 1]);
  }
  // The service reads relative paths from its configuration's folder.
  file = std::filesystem::absolute(file);
  try {
    if (!std::filesystem::exists(file)) generate(file, to_instant(Clock::now()));
    std::printf("database: %.1f MB (%s)\n", static_cast<double>(file_bytes(file)) / 1e6,
                file.c_str());

    const ServiceFigures full = measure_service(file, runs);
    // The same questions against a month of figures: the memory must not follow the file.
    sorvane::testing::TempDir month_dir;
    generate(month_dir / "month.sqlite3", to_instant(Clock::now()), 30L * 24 * 60);
    const ServiceFigures month = measure_service(month_dir / "month.sqlite3", runs);
    std::printf("/api/history?days=30: median %.1f ms (%zu bytes); days=400: median %.1f ms\n",
                full.days30_ms, full.answer_bytes, full.days400_ms);
    std::printf("first answer after start (open and quick_check): %.0f ms\n", full.first_answer_ms);
    std::printf(
        "service memory after the questions: RSS %ld KiB (peak %ld KiB); with a month "
        "of figures: RSS %ld KiB (peak %ld KiB), days=30 %.1f ms\n",
        full.rss_kib, full.peak_kib, month.rss_kib, month.peak_kib, month.days30_ms);

    main_loop_cost(file, std::max(runs * 50, 500));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "history-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
