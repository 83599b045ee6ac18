// Load figures for sorvane-server: many event streams at one snapshot a second,
// the delay from a snapshot change to the last client holding it, and
// descriptor counts around many connect/disconnect cycles.
//
//   sorvane-server-bench [--clients N] [--seconds S] [--cycles C] [--warmup W]
//
// With --warmup, the figures of the stream phase (CPU, RSS, descriptors) are
// taken from W seconds in, after caches and buffers have settled: what a soak
// (`bench/run --only server --server-seconds 3600`) compares.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

using namespace sorvane::testing;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Options {
  int clients = 100;
  int seconds = 60;
  int cycles = 10000;
  int warmup = 0;
};

// Reads name and value pairs, so a last name without a value is ignored. An unknown name is
// skipped along with its value, but that value still goes through std::stoi, which throws on text
// that is not a number. A repeated option keeps its last value.
Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::stoi(argv[i + 1]);
    if (name == "--clients") options.clients = value;
    if (name == "--seconds") options.seconds = value;
    if (name == "--cycles") options.cycles = value;
    if (name == "--warmup") options.warmup = value;
  }
  return options;
}

// The seq field ties an event back to the write that caused it, since the percentage repeats after
// 100 changes: sequence 130 gives rate_limit_pct 30 but seq 130.
std::string snapshot_text(int sequence) {
  nlohmann::json snapshot = {
      {"claude", {{"rate_limit_pct", sequence % 100}, {"rate_limit_pct_secondary", 5}, {"seq", sequence}}},
      {"codex", {{"rate_limit_pct", 10}, {"reset_credits", nullptr}}},
      {"antigravity", {{"rate_limit_pct", 20}, {"rate_limit_pct_secondary", 30}}},
  };
  return snapshot.dump();
}

// Returns a connected socket that the caller must close, with the request sent and the response
// still unread. A failure ends the program, so callers need no check of their own.
int connect_stream(std::uint16_t port) {
  const int fd = sorvane::testing::connect_loopback(port);
  if (fd < 0) {
    std::perror("connect");
    std::exit(1);
  }
  const std::string request =
      "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) std::exit(1);
  return fd;
}

// CPU time counts from the start of the process, so a phase is the difference between two
// readings. The peak covers the whole life of the process up to the reading, warmup included.
struct ProcessFigures {
  double cpu_seconds = 0;
  long rss_kib = 0;
  long peak_kib = 0;
  int descriptors = 0;
};

ProcessFigures figures(pid_t pid) {
  ProcessFigures out;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name in parentheses may itself hold spaces or parentheses, so splitting starts
  // after the last closing one. The text from there begins with field 3, the state, which is why
  // the loop counts from 3 to reach utime at 14 and stime at 15, both in clock ticks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  out.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) out.rss_kib = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) out.peak_kib = std::stol(line.substr(6));
  }
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    (void)entry;
    ++out.descriptors;
  }
  return out;
}

// Picks one of the values by nearest rank, without interpolating, from its own sorted copy. With
// 60 values, 0.5 gives 0.5 * 59 + 0.5 = 30, so index 30, and 0.99 gives 58.91, so index 58. An
// empty list gives 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Sequence numbers of every "seq" in text, in order.
void find_sequences(const std::string& text, std::vector<int>& out) {
  std::size_t at = 0;
  while ((at = text.find("\"seq\":", at)) != std::string::npos) {
    at += 6;
    out.push_back(std::atoi(text.c_str() + at));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  TempDir dir;
  const auto snapshot_file = dir / "usage.json";
  write_file(snapshot_file, snapshot_text(0));
  write_file(dir / "config.json",
             nlohmann::json{{"port", 0},
                            {"sources", {{{"type", "file"}, {"path", snapshot_file.string()}}}}}
                 .dump());
  ServerProcess server(dir / "config.json", dir.path());
  const pid_t pid = server.process().pid();

  // Phase 1: N streams, one snapshot change a second.
  std::vector<pollfd> fds;
  std::vector<std::string> pending(options.clients);
  for (int i = 0; i < options.clients; ++i) fds.push_back({connect_stream(server.port()), POLLIN, 0});
  const int changes = options.seconds;
  // Index 0 stays unused here and in arrivals, as sequence 0 is the snapshot written before the
  // server starts.
  std::vector<SteadyClock::time_point> written(changes + 1);
  // arrivals[seq] = receive times of each client holding seq
  std::vector<std::vector<SteadyClock::time_point>> arrivals(changes + 1);

  // Takes in events from the streams until the deadline. It returns once less than a millisecond
  // is left, because the remainder is cut to whole milliseconds. A poll that times out goes back
  // to that check.
  auto pump = [&](SteadyClock::time_point until) {
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
      if (left.count() <= 0) return;
      if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) continue;
      // One time stands for all the sockets this poll found readable, so reading them one after
      // another does not add to the delay of the later ones.
      const auto now = SteadyClock::now();
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        char buffer[65536];
        const ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
          std::fprintf(stderr, "client %zu lost its stream\n", i);
          std::exit(1);
        }
        pending[i].append(buffer, static_cast<std::size_t>(got));
        // A read can end in the middle of an event. Everything up to the last blank line is parsed
        // and the rest waits for the next read: two whole events and half of a third leave only
        // that half in pending.
        const auto end = pending[i].rfind("\n\n");
        if (end == std::string::npos) continue;
        std::vector<int> sequences;
        find_sequences(pending[i].substr(0, end), sequences);
        pending[i].erase(0, end + 2);
        for (int seq : sequences)
          if (seq >= 1 && seq <= changes) arrivals[seq].push_back(now);
      }
    }
  };

  pump(SteadyClock::now() + std::chrono::milliseconds(500));  // initial snapshots
  ProcessFigures before = figures(pid);
  const auto started = SteadyClock::now();
  auto measured_from = started;
  for (int seq = 1; seq <= changes; ++seq) {
    // With a warmup of 10, the baseline is taken again just before change 11, about 10 s in. The
    // clock restarts with it so that CPU time and wall time cover the same span. The delays
    // computed below still include the warmup changes.
    if (seq == options.warmup + 1 && options.warmup > 0) {
      before = figures(pid);
      measured_from = SteadyClock::now();
    }
    // Stamped before the file is replaced, so the delay includes the write itself.
    written[seq] = SteadyClock::now();
    replace_file(snapshot_file, snapshot_text(seq));
    // Deadlines count from the common start, so time spent writing does not add up over the run.
    pump(started + std::chrono::seconds(seq));
  }
  pump(SteadyClock::now() + std::chrono::milliseconds(500));
  const double wall = std::chrono::duration<double>(SteadyClock::now() - measured_from).count();
  const ProcessFigures after = figures(pid);

  std::vector<double> to_last, spread;
  int complete = 0;
  for (int seq = 1; seq <= changes; ++seq) {
    auto& times = arrivals[seq];
    // A change that missed a client has no meaningful last arrival, so it is left out of both
    // delay lists and shows only as a lower count of complete changes.
    if (static_cast<int>(times.size()) != options.clients) continue;
    ++complete;
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    to_last.push_back(std::chrono::duration<double, std::milli>(*last - written[seq]).count());
    spread.push_back(std::chrono::duration<double, std::milli>(*last - *first).count());
  }
  for (auto& fd : fds) ::close(fd.fd);

  std::printf("streams: %d clients, %d changes in %.1f s, %d reached every client\n", options.clients,
              changes, wall, complete);
  std::printf("server CPU: %.2f %% of one core\n", 100.0 * (after.cpu_seconds - before.cpu_seconds) / wall);
  std::printf("server RSS: %.1f MiB at start, %.1f MiB at end, peak %.1f MiB\n", before.rss_kib / 1024.0,
              after.rss_kib / 1024.0, after.peak_kib / 1024.0);
  std::printf("server RSS growth: %+.2f %%\n",
              100.0 * static_cast<double>(after.rss_kib - before.rss_kib) / static_cast<double>(before.rss_kib));
  std::printf("server descriptors: %d at start, %d at end\n", before.descriptors, after.descriptors);
  std::printf("file change -> last client: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              percentile(to_last, 0.5), percentile(to_last, 0.99), percentile(to_last, 1.0));
  std::printf("first -> last client (fan-out): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              percentile(spread, 0.5), percentile(spread, 0.99), percentile(spread, 1.0));

  // Phase 2: connect, read the first event, disconnect; many times over.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pause above gives the server time to drop the streams of phase 1; counted too early, they
  // would raise the starting figure.
  const int fds_before = figures(pid).descriptors;
  const auto cycles_started = SteadyClock::now();
  for (int i = 0; i < options.cycles; ++i) {
    const int fd = connect_stream(server.port());
    std::string got;
    char buffer[8192];
    pollfd p{fd, POLLIN, 0};
    // The blank line must come after the data field, so one that stands earlier in the response
    // does not end the wait.
    auto has_event = [&] {
      const auto data = got.find("data:");
      return data != std::string::npos && got.find("\n\n", data) != std::string::npos;
    };
    while (!has_event()) {
      if (::poll(&p, 1, 5000) <= 0) {
        std::fprintf(stderr, "cycle %d: no event\n", i);
        return 1;
      }
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        std::fprintf(stderr, "cycle %d: stream closed\n", i);
        return 1;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  const double cycle_seconds = std::chrono::duration<double>(SteadyClock::now() - cycles_started).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const ProcessFigures end = figures(pid);
  std::printf("connect/disconnect: %d cycles in %.1f s, descriptors %d before, %d after, RSS %.1f MiB\n",
              options.cycles, cycle_seconds, fds_before, end.descriptors, end.rss_kib / 1024.0);
  return 0;
}
