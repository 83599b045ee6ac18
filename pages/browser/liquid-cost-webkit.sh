#!/usr/bin/env bash
# Web-process CPU of the real shell (WebKitGTK under Xvfb) with one orb's liquid moving, for
# each way of driving the liquid. Not a test: run by hand; prints one line per run and medians.
#
# usage: liquid-cost-webkit.sh BUILD_DIR [SECONDS] [RUNS] [DRIVES...]
#   BUILD_DIR  a CMake build of this tree whose `quenbry` target may be rebuilt (use a spare
#              one: its embedded pages are rebuilt for each drive)
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-30}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
drives=("${@:-stepping stepping-unless-seeking native-playback}")
read -r -a drives <<<"${drives[*]}"
pages=$(realpath "$(dirname "$0")/..")
server=${SORVANE_SERVER_BIN:-$build/sorvane-server}
[[ -x $server ]] || server=$(realpath "$pages/../build/sorvane-server")
video=$build/resources/liquid-loop.mp4
tick=$(getconf CLK_TCK)

work=$(mktemp -d /tmp/liquid-cost.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

port_taken() { (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; }
# Other test runs share the pages' fixed port: wait a while for it, then give up clearly.
wait_for_port() {
  for _ in $(seq 300); do port_taken || return 0; sleep 1; done
  echo "127.0.0.1:8000 stayed taken for 5 minutes; stop whatever listens there" >&2
  exit 1
}

# Codex under 10 % remaining: critical, so its liquid moves without end; the others rest.
cat >"$work/snapshot.json" <<'JSON'
{"claude":{"rate_limit_pct":20,"rate_limit_pct_secondary":20,"resetsAt":"","resetsAt_secondary":""},
 "codex":{"rate_limit_pct":95,"resetsAt":""},
 "antigravity":{"rate_limit_pct":20,"rate_limit_pct_secondary":20,"resetsAt":"","resetsAt_secondary":""}}
JSON
cat >"$work/sorvane.json" <<JSON
{"port": 8000, "video": "$video", "sources": [{"type": "file", "path": "$work/snapshot.json"}]}
JSON

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1

child_of() { # parent pid, command name prefix
  for stat in /proc/[0-9]*/stat; do
    read -r pid comm _ ppid _ <"$stat" 2>/dev/null || continue
    [[ $ppid == "$1" && $comm == "($2"* ]] && echo "$pid" && return
  done
  return 0
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

for drive in "${drives[@]}"; do
  (cd "$pages" && QUENBRY_PAGES_OUT="$build/pages-dist" VITE_LIQUID_DRIVE=$drive npx vite build --logLevel error)
  touch "$build/pages-dist/.built"
  # The /fast targets re-embed the pages without re-running CMake (Makefile generator).
  make -C "$build" -j2 asset_table_sources/fast quenbry_assets/fast quenbry/fast >/dev/null
  results=()
  for ((run = 1; run <= runs; run++)); do
    wait_for_port
    HOME=$work DISPLAY=$display SORVANE_PYTHON=$server SORVANE_SERVER=$work/sorvane.json \
      "$build/quenbry" >/dev/null 2>&1 &
    app=$!
    pids+=("$app")
    sleep 12 # start, stream, video metadata, the rate settles
    web=$(child_of "$app" WebKitWebProces)
    backend=$(child_of "$app" sorvane-server)
    [[ -n $backend ]] && pids+=("$backend")
    if [[ -z $web ]]; then
      echo "no web process for $drive" >&2
      exit 1
    fi
    before=$(cpu_ticks "$web")
    sleep "$seconds"
    after=$(cpu_ticks "$web")
    percent=$(((after - before) * 100 / tick / seconds))
    if [[ -n $backend ]] && kill -0 "$backend" 2>/dev/null; then
      results+=("$percent")
      echo "$drive run $run: web process ${percent}% of one core"
    else
      echo "$drive run $run: our backend did not hold the port; run repeated" >&2
      run=$((run - 1))
    fi
    kill -TERM "$app" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app" "$backend" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  done
  median=$(printf '%s\n' "${results[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
  echo "$drive median: ${median}%"
done
