#!/usr/bin/env bash
# Checks kelp32.dll as a PE file: PE32 for i386; exports exactly the expected
# names at the expected ordinals, undecorated; imports only Windows' own DLLs
# (no MinGW runtime such as libgcc_s, libstdc++ or libwinpthread).
# usage: check_pe.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2

# ordinal:name, as hosts rely on them.
expected="1:ZRK_Decode64
2:ZRK_Encode64
3:ZRK_Compress
4:ZRK_Decompress
5:ZRK_Des_ky
6:ZRK_Des_ec
7:ZRK_Des_dc"

fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }

header=$("$objdump" -f "$dll")
check 'grep -q "file format pei-i386" <<<"$header"' "PE32 for i386"

dump=$("$objdump" -p "$dll")
base=$(sed -n 's/.*Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
actual=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\1 \2/p' |
  while read -r idx name; do echo "$((idx + base)):$name"; done | sort -n)
check '[ "$actual" = "$expected" ]' "export table is exactly: $(tr '\n' ' ' <<<"$expected")"
[ "$actual" = "$expected" ] || echo "  found: $(tr '\n' ' ' <<<"$actual")"

imports=$(sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
bad=$(grep -v -E '^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports" || true)
check '[ -z "$bad" ]' "imports only Windows' own DLLs ($(tr '\n' ' ' <<<"$imports"))"

exit $fail
