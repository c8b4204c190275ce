#!/usr/bin/env bash
# Runs every benchmark program of a native build. Figures are only
# meaningful as ratios against the peer measured in the same run; each case
# runs three times and the median is reported, since the machines are shared.
# With a second folder, a 32-bit build, its benchmark host then times
# kelp32.dll under Wine beside zlib built for i686.
# usage: bench.sh [NATIVE_BUILD [WIN32_BUILD [benchmark options...]]]
set -euo pipefail
build=${1:-build/native}
win32=${2:-}
shift 2 || shift || true
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for b in "$build"/bench/kelp_*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@" || status=1
done
host="$win32/bin/kelp_lz77_bench_host.exe"
if [ -n "$win32" ] && [ -f "$host" ]; then
  echo "== $(basename "$host") (Wine)"
  prefix=$(cd "$win32" && pwd)/wineprefix
  (cd "$win32/bin" && WINEPREFIX="$prefix" "$top/scripts/wine-run.sh" kelp_lz77_bench_host.exe kelp32.dll) ||
    status=1
fi
exit $status
