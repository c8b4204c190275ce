#!/usr/bin/env bash
# Runs every benchmark program of a native build. Figures are only
# meaningful as ratios against the peer measured in the same run.
set -euo pipefail
build=${1:-build/native}
status=0
for b in "$build"/bench/kelp_*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
