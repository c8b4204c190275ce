#!/usr/bin/env bash
# kelp lz compress from the outside: the stream, the reported length,
# statuses, and no output left behind when nothing is written.
# usage: lz_compress_cli_test.sh KELP
set -uo pipefail
kelp=$1
# shellcheck source=../common/cli_check.sh
source "$(dirname "$0")/../common/cli_check.sh"
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

printf 'abcabcabcabc' >"$dir/abc"
expect 0 "compresses a file to standard output" "$kelp" lz compress "$dir/abc"
check '[ "$(hex "$dir/stdout")" = 30988c787200 ]' "writes the 6-byte stream 30 98 8C 78 72 00"
check 'grep -q "12 bytes" "$dir/stderr" && grep -q "6-byte stream" "$dir/stderr"' \
  "reports the input length and the stream size"

for i in $(seq 1 1024); do printf ab; done >"$dir/ab"
expect 0 "compresses standard input to a file" sh -c "'$kelp' lz compress -o '$dir/ab.lz' < '$dir/ab'"
check '[ "$(wc -c <"$dir/ab.lz")" -eq 23 ] && [ "$(head -c 6 "$dir/ab.lz" | od -An -tx1 | tr -d " \n")" = 3098a69d8f70 ]' \
  "writes the 23-byte stream of ab x 1024"
expect 0 "decompresses back with the reported length" "$kelp" lz decompress --length 2048 "$dir/ab.lz"
check 'cmp -s "$dir/stdout" "$dir/ab"' "gives the input again"

expect 2 "refuses to overwrite without --force" "$kelp" lz compress "$dir/abc" -o "$dir/ab.lz"
check '[ "$(wc -c <"$dir/ab.lz")" -eq 23 ]' "leaves the existing file alone"
expect 0 "overwrites with --force" "$kelp" lz compress "$dir/abc" -o "$dir/ab.lz" --force
check '[ "$(wc -c <"$dir/ab.lz")" -eq 6 ]' "replaces the file"

printf 'The quick brown fox' >"$dir/fox"
expect 4 "reports input that does not compress" "$kelp" lz compress "$dir/fox" -o "$dir/fox.lz"
check 'grep -q "does not compress" "$dir/stderr"' "says so"
check '[ ! -e "$dir/fox.lz" ] && [ -z "$(ls "$dir" | grep kelp- || true)" ]' \
  "leaves no output and no temporary file"
: >"$dir/empty"
expect 4 "reports empty input as not compressing" "$kelp" lz compress "$dir/empty"

head -c 65536 /dev/zero >"$dir/full"
expect 0 "takes 65536 bytes" "$kelp" lz compress "$dir/full" -o "$dir/full.lz"
head -c 65537 /dev/zero >"$dir/long"
expect 5 "refuses 65537 bytes" "$kelp" lz compress "$dir/long" -o "$dir/long.lz"
check 'grep -q 65536 "$dir/stderr" && [ ! -e "$dir/long.lz" ]' "names the limit and writes nothing"
expect 2 "names a missing input" "$kelp" lz compress "$dir/none"
check 'grep -q none "$dir/stderr"' "with its name"

exit $fail
