#!/usr/bin/env bash
# Builds and runs the sorvane-server load benchmark; arguments go to the benchmark
# (--clients N --seconds S --cycles C; defaults 100, 60, 10000).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUENBRY_BUILD_DIR:-$root/build}"
cmake --build "$build" -j2 --target sorvane-server sorvane-server-bench >/dev/null
exec "$build/sorvane-server-bench" "$@"
