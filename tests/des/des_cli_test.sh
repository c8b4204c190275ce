#!/usr/bin/env bash
# The kelp tool's des commands: known answers, and clear failures with
# status 2 and no output for malformed keys and blocks.
# usage: des_cli_test.sh KELP
set -uo pipefail
kelp=$1
fail=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT

expect_out() {  # what, expected stdout, command...
  local what=$1 want=$2; shift 2
  local got; got=$("$@" 2>"$err"); local rc=$?
  if [ $rc -ne 0 ] || [ "$got" != "$want" ]; then
    echo "FAILED: $what: status $rc, got:"; echo "$got"; cat "$err"; fail=1
  else echo "ok: $what"; fi
}

expect_usage_error() {  # what, word the message must contain, command...
  local what=$1 word=$2; shift 2
  local got; got=$("$@" 2>"$err"); local rc=$?
  if [ $rc -ne 2 ] || [ -n "$got" ] || ! grep -q -- "$word" "$err"; then
    echo "FAILED: $what: status $rc (want 2), stdout '$got', stderr: $(cat "$err")"; fail=1
  else echo "ok: $what ($(head -n 1 "$err"))"; fi
}

key=133457799BBCDFF1
expect_out "encrypt the worked example" 85E813540F0AB405 \
  "$kelp" des encrypt --key $key 0123456789ABCDEF
expect_out "decrypt the worked example, lower-case hex" 0123456789ABCDEF \
  "$kelp" des decrypt --key 133457799bbcdff1 85e813540f0ab405
expect_out "one line per block" $'95F8A5E5DD31D900\nDD7F121CA5015619' \
  "$kelp" des encrypt --key 0101010101010101 8000000000000000 4000000000000000
expect_out "decrypt several blocks" $'8000000000000000\n4000000000000000' \
  "$kelp" des decrypt --key 0101010101010101 95F8A5E5DD31D900 DD7F121CA5015619

schedule=$("$kelp" des schedule --key $key)
lines=$(wc -l <<<"$schedule")
first=$(head -n 1 <<<"$schedule") last=$(tail -n 1 <<<"$schedule")
# K1 and K16 of the worked example in the round-key layout.
if [ "$lines" -eq 16 ] && [ "$first" = 18343F20033D3813 ] && [ "$last" = 131B303E3334212B ]; then
  echo "ok: schedule prints 16 round keys, K1 and K16 as published"
else
  echo "FAILED: schedule: $lines lines, first $first, last $last"; fail=1
fi
expect_out "schedule of the zero key" "$(for _ in $(seq 16); do echo 0000000000000000; done)" \
  "$kelp" des schedule --key 0000000000000000

expect_usage_error "short key" "16 hex digits" "$kelp" des encrypt --key 13345779 0123456789ABCDEF
expect_usage_error "long key" "16 hex digits" "$kelp" des schedule --key 133457799BBCDFF100
expect_usage_error "key not hex" "not hex" "$kelp" des decrypt --key 133457799BBCDFFG 0123456789ABCDEF
expect_usage_error "block of 15 digits" "block" "$kelp" des encrypt --key $key 0123456789ABCDE
expect_usage_error "block with a space" "not hex" "$kelp" des encrypt --key $key "01234567 89ABCDEF"
expect_usage_error "bad second block prints nothing" "block" \
  "$kelp" des encrypt --key $key 0123456789ABCDEF xyz
expect_usage_error "missing key" "key" "$kelp" des encrypt 0123456789ABCDEF
expect_out "no block argument: blocks from standard input" 85E813540F0AB405 \
  sh -c "echo 0123456789ABCDEF | '$kelp' des encrypt --key $key"

if [ -c /dev/full ]; then
  if "$kelp" des encrypt --key $key 0123456789ABCDEF >/dev/full 2>"$err"; then
    echo "FAILED: a failed write to standard output passes unreported"; fail=1
  else echo "ok: a failed write to standard output is reported ($(head -n 1 "$err"))"; fi
fi

if "$kelp" des encrypt --help | grep -q "broken as a cipher"; then
  echo "ok: help says DES is broken"
else
  echo "FAILED: help does not say DES is broken"; fail=1
fi
exit $fail
