// Time for the shell to answer a request of its own origin: the serving rule, the lookup in the
// embedded table and the decompression, exactly as the scheme handler calls them.
//
//   serving-bench [Google Benchmark flags]
//   serving-bench --shipped-sizes   scripts and style sheets in the table, as JSON
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "assets/serve.h"
#include "embedded/asset_table.h"
#include "embedded/builtin_context.h"

namespace {

void serve(benchmark::State& state, const char* url) {
  const quenbry::AppContext app = quenbry::build_app_context();
  std::size_t size = 0;
  for (auto _ : state) {
    quenbry::ServedAsset answer = quenbry::serve_asset(url, app.assets, app.content_security_policy);
    if (answer.status != 200) {
      state.SkipWithError("not served");
      break;
    }
    size = answer.body.bytes().size();
    benchmark::DoNotOptimize(answer.body.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["body_bytes"] = static_cast<double>(size);
}

BENCHMARK_CAPTURE(serve, index_html, "quenbry://localhost/index.html");
BENCHMARK_CAPTURE(serve, liquid_loop_mp4, "quenbry://localhost/liquid-loop.mp4");

int print_shipped_sizes() {
  struct Total {
    std::size_t stored = 0, plain = 0;
  } js, css;
  for (const auto& asset : quenbry::embedded_assets()) {
    Total* total = asset.path.ends_with(".js") ? &js : asset.path.ends_with(".css") ? &css : nullptr;
    if (!total) continue;
    total->stored += asset.stored_size;
    total->plain += asset.size;
  }
  std::printf("{\"js\":{\"stored\":%zu,\"plain\":%zu},\"css\":{\"stored\":%zu,\"plain\":%zu}}\n", js.stored,
              js.plain, css.stored, css.plain);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--shipped-sizes") == 0) return print_shipped_sizes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
