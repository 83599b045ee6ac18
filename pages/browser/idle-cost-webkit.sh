#!/usr/bin/env bash
# Web-process CPU of the real shell (WebKitGTK under Xvfb) with the dashboard at rest: a fixed
# snapshot with no critical orb, countdowns running, no pointer over the orbs. Not a test: run
# by hand; prints one line per run and the median.
#
# usage: idle-cost-webkit.sh BUILD_DIR [SECONDS] [RUNS]
#   THREADS=1  also prints the busiest threads of the web process per run
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-60}
runs=${3:-3}
pages=$(realpath "$(dirname "$0")/..")
source "$pages/browser/webkit-cpu.sh"
server=${SORVANE_SERVER_BIN:-$build/sorvane-server}

at() { date -u -d "$1" +%Y-%m-%dT%H:%M:%SZ; }
# Resets hours and days away: every clock-form countdown changes each second.
backend_config "$server" "$build/served/liquid-loop-orb.mp4" "
{\"claude\":{\"rate_limit_pct\":35,\"rate_limit_pct_secondary\":20,\"resetsAt\":\"$(at '+3 hours')\",\"resetsAt_secondary\":\"$(at '+4 days')\"},
 \"codex\":{\"rate_limit_pct\":50,\"resetsAt\":\"$(at '+2 hours')\",\"reset_credits\":3},
 \"antigravity\":{\"rate_limit_pct\":10,\"rate_limit_pct_secondary\":40,\"resetsAt\":\"$(at '+5 hours')\",\"resetsAt_secondary\":\"$(at '+6 hours')\"}}"
start_display

measure_runs idle "$build" 15 "$seconds" "$runs" # start, stream, video metadata and first seek settle
