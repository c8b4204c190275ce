#!/usr/bin/env bash
# kelp lz decompress from the outside: data out, statuses, and no partial
# output left behind.
# usage: lz_cli_test.sh KELP
set -uo pipefail
kelp=$1
# shellcheck source=../common/cli_check.sh
source "$(dirname "$0")/../common/cli_check.sh"

printf '\x30\x98\x8c\x78\x72\x00' >"$dir/abc.lz"
printf '\x30\xff\xff\xbf\xff\x00' >"$dir/a65536.lz"
printf '\x30\x98\x8c\x76' >"$dir/bad.lz"   # "abc", then a match at position 3

expect 0 "decompresses a file to standard output" "$kelp" lz decompress --length 12 "$dir/abc.lz"
check '[ "$(cat "$dir/stdout")" = abcabcabcabc ]' "writes abcabcabcabc"

expect 0 "decompresses standard input to a file" \
  sh -c "'$kelp' lz decompress --length 65536 -o '$dir/a.out' < '$dir/a65536.lz'"
check '[ "$(wc -c <"$dir/a.out")" -eq 65536 ] && [ -z "$(tr -d a <"$dir/a.out")" ]' "writes 65536 a"

expect 2 "refuses to overwrite without --force" \
  "$kelp" lz decompress --length 12 "$dir/abc.lz" -o "$dir/a.out"
check '[ "$(wc -c <"$dir/a.out")" -eq 65536 ]' "leaves the existing file alone"
expect 0 "overwrites with --force" "$kelp" lz decompress --length 12 "$dir/abc.lz" -o "$dir/a.out" --force
check '[ "$(cat "$dir/a.out")" = abcabcabcabc ]' "replaces the file"

expect 3 "reports a corrupt match" "$kelp" lz decompress --length 6 "$dir/bad.lz" -o "$dir/bad.out"
check 'grep -q corrupt "$dir/stderr"' "says the stream is corrupt"
check '[ ! -e "$dir/bad.out" ] && [ -z "$(ls "$dir" | grep kelp- || true)" ]' \
  "leaves no output and no temporary file"
expect 3 "reports a stream cut short" "$kelp" lz decompress --length 13 "$dir/abc.lz"
check '[ ! -s "$dir/stdout" ]' "writes nothing for it"

expect 2 "rejects --length above 65536" "$kelp" lz decompress --length 65537 "$dir/abc.lz"
expect 2 "rejects a negative --length" "$kelp" lz decompress --length -1 "$dir/abc.lz"
expect 2 "requires --length" "$kelp" lz decompress "$dir/abc.lz"
expect 2 "names a missing input" "$kelp" lz decompress --length 12 "$dir/none.lz"
check 'grep -q none.lz "$dir/stderr"' "with its name"
head -c 80000 /dev/zero >"$dir/long.lz"
expect 5 "rejects an input longer than any stream" "$kelp" lz decompress --length 10 "$dir/long.lz"
: >"$dir/empty.lz"
expect 0 "length 0 of an empty stream gives nothing" "$kelp" lz decompress --length 0 "$dir/empty.lz"
check '[ ! -s "$dir/stdout" ]' "and writes no byte"
expect 3 "length 0 of a stream with tokens disagrees" "$kelp" lz decompress --length 0 "$dir/abc.lz"

exit $fail
