#!/usr/bin/env bash
# Web-process CPU of the real shell (WebKitGTK under Xvfb) with one orb's liquid moving, for
# each way of driving the liquid. Not a test: run by hand; prints one line per run and medians.
#
# usage: liquid-cost-webkit.sh BUILD_DIR [SECONDS] [RUNS] [DRIVES...]   (drives: see drives.ts)
#   BUILD_DIR  a CMake build of this tree whose `quenbry` target may be rebuilt (use a spare
#              one: its embedded pages are rebuilt for each drive)
#   THREADS=1  also prints the busiest threads of the web process per run
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-30}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
drives=("${@:-shipped rate-anytime stepping stepping-unless-seeking}")
read -r -a drives <<<"${drives[*]}"
here=$(realpath "$(dirname "$0")")
pages=$(realpath "$here/../../pages")
source "$pages/browser/webkit-cpu.sh"
server=${SORVANE_SERVER_BIN:-$build/sorvane-server}
[[ -x $server ]] || server=$(realpath "$pages/../build/sorvane-server")

# Codex under 10 % remaining: critical, so its liquid moves without end; the others rest.
backend_config "$server" "$build/served/liquid-loop-orb.mp4" '
{"claude":{"rate_limit_pct":20,"rate_limit_pct_secondary":20,"resetsAt":"","resetsAt_secondary":""},
 "codex":{"rate_limit_pct":95,"resetsAt":""},
 "antigravity":{"rate_limit_pct":20,"rate_limit_pct_secondary":20,"resetsAt":"","resetsAt_secondary":""}}'
start_display

for drive in "${drives[@]}"; do
  node "$here/build-with-drive.mjs" "$drive" "$build/pages-dist"
  touch "$build/pages-dist/.built"
  # The /fast targets re-embed the pages without re-running CMake (Makefile generator).
  make -C "$build" -j2 asset_table_sources/fast quenbry_assets/fast quenbry/fast >/dev/null
  measure_runs "$drive" "$build" 12 "$seconds" "$runs" # start, stream, video metadata, the rate settles
done
