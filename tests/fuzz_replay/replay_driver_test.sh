#!/usr/bin/env bash
# The corpus replay driver on a target that fails on chosen inputs: inputs
# that pass give status 0 and a count; a failing input ends the run with
# the failed check (condition, place, values) and the input's file named;
# a missing path or an empty folder is an error that names the problem.
# usage: replay_driver_test.sh REPLAY
set -uo pipefail
replay=$1
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ulimit -c 0  # the failing runs abort; no core files

mkdir "$work/good" "$work/empty"
printf 'hello' >"$work/good/a"
: >"$work/good/b"                       # the empty input
printf 'size:abc' >"$work/good/c"       # 8 bytes
printf 'bytes:abc' >"$work/good/d"
printf 'xyz' >"$work/single"

# what, expected status (0, 1, or "abort" for any other), words stdout and
# stderr together must hold (|-separated), paths...
expect() {
  local what=$1 want=$2 words=$3; shift 3
  local out; out=$("$replay" "$@" 2>&1); local rc=$?
  local ok=1
  case $want in
    abort) [ $rc -ne 0 ] && [ $rc -ne 1 ] || ok=0 ;;
    *) [ $rc -eq "$want" ] || ok=0 ;;
  esac
  local word
  IFS='|' read -ra list <<<"$words"
  for word in "${list[@]}"; do
    grep -qF -- "$word" <<<"$out" || ok=0
  done
  if [ $ok -eq 1 ]; then echo "ok: $what"; else
    echo "FAILED: $what: status $rc (want $want), output:"; echo "$out"; fail=1
  fi
}

expect "a folder of passing inputs" 0 "replay: 4 inputs passed" "$work/good"
expect "files and folders together" 0 "replay: 5 inputs passed" "$work/single" "$work/good"

printf 'fail' >"$work/bad_plain"
expect "a failed condition" abort \
  "failing_target.cpp:13: check failed: text != \"fail\"|replay: failed on input $work/bad_plain" \
  "$work/good" "$work/bad_plain"
printf 'size:1234' >"$work/bad_size"
expect "a failed comparison of integers prints both" abort \
  "check failed: size == 8: 9 and 8|replay: failed on input $work/bad_size" "$work/bad_size"
printf 'bytes:abd' >"$work/bad_byte"
expect "a failed comparison of bytes prints the first difference" abort \
  "check failed: text == std::string_view(\"bytes:abc\"): sizes 9 and 9, first difference at 8: 0x64 and 0x63" \
  "$work/bad_byte"
printf 'bytes:ab' >"$work/bad_short"
expect "a shorter byte sequence differs at its end" abort \
  "sizes 8 and 9, first difference at 8: end and 0x63" "$work/bad_short"

expect "a missing path" 1 "replay: cannot read $work/none: no such file or folder" "$work/none"
expect "a folder without files" 1 "replay: no input files" "$work/empty"
expect "no path" 1 "usage:"

exit $fail
