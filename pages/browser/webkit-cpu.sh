# Shared by the WebKitGTK CPU measurements: a private X display, the real backend on the pages'
# fixed port fed from one snapshot file, the real shell, and the CPU time of its web process.
# Sourced, not run. Everything started is recorded in `pids` and killed by id on exit.

work=$(mktemp -d /tmp/webkit-cpu.XXXXXX)
pids=()
tick=$(getconf CLK_TCK)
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

# backend_config SERVER_BIN VIDEO SNAPSHOT_JSON: the file source serves the snapshot unchanged.
backend_config() {
  server=$1
  printf '%s\n' "$3" >"$work/snapshot.json"
  cat >"$work/sorvane.json" <<JSON
{"port": 8000, "video": "$2", "sources": [{"type": "file", "path": "$work/snapshot.json"}]}
JSON
}

start_display() {
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

child_of() { # parent pid, command name prefix
  for stat in /proc/[0-9]*/stat; do
    read -r pid comm _ ppid _ <"$stat" 2>/dev/null || continue
    [[ $ppid == "$1" && $comm == "($2"* ]] && echo "$pid" && return
  done
  return 0
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# thread_ticks PID: "ticks name" per thread, summed by thread name.
thread_ticks() {
  for stat in /proc/"$1"/task/*/stat; do
    local line
    line=$(cat "$stat" 2>/dev/null) || continue # threads come and go
    local name=${line#*(}
    name=${name%)*}
    read -r -a fields <<<"${line##*) }"
    echo "$((fields[11] + fields[12])) ${name// /_}"
  done | awk '{t[$2] += $1} END {for (n in t) print t[n], n}'
}

# The busiest threads between two thread_ticks listings, in % of one core over SECONDS.
thread_report() { # before-file after-file seconds
  awk -v tick="$tick" -v secs="$3" 'NR == FNR {b[$2] = $1; next} {d = $1 - b[$2]; if (d > 0) printf "%d %s\n", d * 100 / tick / secs, $2}' \
    "$1" "$2" | sort -rn | head -8 | awk '{printf "  %s %s%%", $2, $1} END {print ""}'
}

# measure_app BUILD SETTLE SECONDS: starts the shell, waits SETTLE s, prints the web process's
# CPU over SECONDS in % of one core (sets `percent`; empty when the run must be repeated).
measure_app() {
  local build=$1 settle=$2 seconds=$3
  percent=
  wait_for_port
  # APP_ENV: extra NAME=VALUE words for the shell's environment (engine switches to compare).
  env HOME="$work" DISPLAY="$display" SORVANE_PYTHON="$server" SORVANE_SERVER="$work/sorvane.json" ${APP_ENV:-} \
    "$build/quenbry" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  sleep "$settle"
  local web backend
  web=$(child_of "$app" WebKitWebProces)
  backend=$(child_of "$app" sorvane-server)
  [[ -n $backend ]] && pids+=("$backend")
  if [[ -z $web ]]; then
    echo "no web process" >&2
    exit 1
  fi
  local before
  before=$(cpu_ticks "$web")
  [[ -n ${THREADS:-} ]] && thread_ticks "$web" >"$work/threads.before"
  sleep "$seconds"
  local after
  after=$(cpu_ticks "$web")
  [[ -n ${THREADS:-} ]] && thread_ticks "$web" >"$work/threads.after"
  if [[ -n $backend ]] && kill -0 "$backend" 2>/dev/null; then
    percent=$(awk -v d=$((after - before)) -v t="$tick" -v s="$seconds" 'BEGIN {printf "%.1f", d * 100 / t / s}')
    [[ -n ${THREADS:-} ]] && thread_report "$work/threads.before" "$work/threads.after" "$seconds"
  else
    echo "our backend did not hold the port; run repeated" >&2
  fi
  kill -TERM "$app" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$app" "$backend" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

median_of() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# measure_runs LABEL BUILD SETTLE SECONDS RUNS: RUNS good runs of measure_app (a run whose
# backend lost the port is repeated), one line each, then their median.
measure_runs() {
  local label=$1 build=$2 settle=$3 seconds=$4 runs=$5 run results=()
  for ((run = 1; run <= runs; run++)); do
    measure_app "$build" "$settle" "$seconds"
    if [[ -z $percent ]]; then
      run=$((run - 1))
      continue
    fi
    results+=("$percent")
    echo "$label run $run: web process ${percent}% of one core"
  done
  echo "$label median: $(median_of "${results[@]}")%"
}
