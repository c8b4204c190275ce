#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzing build for a bounded time, starting
# from the committed seed corpus (fuzz/corpus/TARGET, only read) and growing
# a scratch corpus in the build folder. Prints executions per second for each
# target; fails if any target finds a crash (the input is kept under
# BUILD/fuzz-artifacts/).
# usage: fuzz.sh BUILD SECONDS_PER_TARGET
set -euo pipefail
build=${1:-build/fuzz}
seconds=${2:-20}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0 passed=0 failed=0
mkdir -p "$build/fuzz-artifacts"
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work="$build/fuzz-corpus/$name"
  seeds="$top/fuzz/corpus/$name"
  mkdir -p "$work" "$seeds"
  log="$build/fuzz-artifacts/$name.log"
  # The LZ77 inputs reach the whole 65536-byte window and one byte past it
  # (libFuzzer would stop at 4096); the structured target builds its
  # windows from seeds of at most 64 bytes.
  case $name in
    fuzz_lz77_structured) limits=(-max_len=64) ;;
    fuzz_lz77_*) limits=(-max_len=65537) ;;
    *) limits=() ;;
  esac
  if "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
      "${limits[@]}" -artifact_prefix="$build/fuzz-artifacts/$name-" "$work" "$seeds" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz: $name passed, ${execs:-?} executions, ${rate:-?} per second"
    passed=$((passed + 1))
  else
    echo "fuzz: $name FAILED; see $log"
    tail -n 40 "$log"
    status=1
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
