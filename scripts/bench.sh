#!/usr/bin/env bash
# Runs every benchmark program of a native build. Figures are only
# meaningful as ratios against the peer measured in the same run; each case
# runs three times and the median is reported, since the machines are shared.
set -euo pipefail
build=${1:-build/native}
shift || true
status=0
for b in "$build"/bench/kelp_*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@" || status=1
done
exit $status
