#!/usr/bin/env bash
# Soak of sorvane-server: 200 event streams and a snapshot file that changes
# every second, for an hour by default (SOAK_SECONDS to change it). Passes when
# the server's RSS grows by less than 5 % from the end of the first minute and
# its descriptors end where they started.
#
#   bench/server/soak.sh            # one hour
#   SOAK_SECONDS=600 bench/server/soak.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUENBRY_BUILD_DIR:-$root/build}"
seconds="${SOAK_SECONDS:-3600}"
clients="${SOAK_CLIENTS:-200}"
warmup=$((seconds >= 600 ? 60 : seconds / 10))

cmake --build "$build" -j2 --target sorvane-server sorvane-server-bench >/dev/null
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$build/sorvane-server-bench" --clients "$clients" --seconds "$seconds" --warmup "$warmup" --cycles 0 | tee "$out"

growth="$(sed -n 's/^server RSS growth: \([-+0-9.]*\) %$/\1/p' "$out")"
read -r fds_start fds_end < <(sed -n 's/^server descriptors: \([0-9]*\) at start, \([0-9]*\) at end$/\1 \2/p' "$out")
verdict=pass
awk -v g="$growth" 'BEGIN { exit !(g < 5) }' || verdict=fail
((fds_end <= fds_start)) || verdict=fail
echo "soak: ${seconds} s, ${clients} streams, RSS growth ${growth} % (limit 5 %), descriptors ${fds_start} -> ${fds_end}: ${verdict}"
[[ $verdict == pass ]]
