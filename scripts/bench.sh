#!/usr/bin/env bash
# Runs every benchmark program of a native build, then the Windows bench
# hosts of a win32 build under Wine. Figures are only meaningful as ratios
# against the peer measured in the same run; each case runs three times, in
# random order among the others, and the median is reported, since the
# machines are shared.
# usage: bench.sh [NATIVE_BUILD [WIN32_BUILD [benchmark flags...]]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/native}
shift || true
win32=${1:-}
shift || true
status=0
for b in "$build"/bench/kelp_*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@" || status=1
done
if [ -n "$win32" ]; then
  for b in "$win32"/bin/kelp_*_host_bench.exe; do
    [ -f "$b" ] || continue
    echo "== $(basename "$b") (under Wine)"
    (cd "$(dirname "$b")" && WINEPREFIX="$top/$win32/wineprefix" \
      "$top/scripts/wine-run.sh" "$(basename "$b")") || status=1
  done
fi
exit $status
