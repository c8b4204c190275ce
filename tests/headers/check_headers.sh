#!/usr/bin/env bash
# Compiles every public header alone, as C (C99, C11) and C++ (C++17, C++20),
# with gcc and clang and warnings as errors; kelp32.h also for 32-bit Windows
# with mingw-w64 and with clang in MSVC mode. A header that needs another
# include first, leaks C++ into C or warns fails here.
# usage: check_headers.sh INCLUDE_DIR
set -uo pipefail
inc=$1
warn=(-Wall -Wextra -pedantic -Werror)
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# compile LABEL COMPILER LANG STD SOURCE [FLAGS...]
compile() {
  local label=$1 cc=$2 lang=$3 std=$4 src=$5
  shift 5
  if printf '%b' "$src" | "$cc" -x "$lang" "-std=$std" "${warn[@]}" "$@" -I"$inc" -fsyntax-only - 2>"$tmp/err"; then
    echo "ok: $label"
  else
    echo "FAILED: $label"
    sed 's/^/  /' "$tmp/err"
    fail=1
  fi
}

headers="kelp/kelp.h kelp/base64.h kelp/lz77.h kelp/des.h kelp/kelp32.h"
for h in $headers; do
  for cc in gcc clang; do
    for std in c99 c11; do compile "$h alone, $cc -std=$std" "$cc" c "$std" "#include <$h>\n"; done
  done
  for cxx in g++ clang++; do
    for std in c++17 c++20; do compile "$h alone, $cxx -std=$std" "$cxx" c++ "$std" "#include <$h>\n"; done
  done
done

# kelp32.h declares the records of base64.h and des.h too: any order of the
# three in one file, and on Windows with everything kelp32.h declares.
orders=("kelp32.h base64.h des.h" "base64.h des.h kelp32.h" "des.h kelp32.h kelp.h")
for order in "${orders[@]}"; do
  src=""
  for h in $order; do src+="#include <kelp/$h>\n"; done
  compile "$order together, gcc -std=c99" gcc c c99 "$src"
  compile "$order together, g++ -std=c++17" g++ c++ c++17 "$src"
  compile "$order together, mingw g++ -std=c++20" i686-w64-mingw32-g++ c++ c++20 "$src"
done

# On 32-bit Windows, where the exports and their helpers exist; a helper is
# used, so that its inline assembly is checked too.
use='#include <kelp/kelp32.h>\nint32_t use(Base64EncodeState* s, char* d) { return kelp_encode64(s, (const uint8_t*)"Man", 3, d); }\n'
for std in c99 c11; do compile "kelp32.h, mingw gcc -std=$std" i686-w64-mingw32-gcc c "$std" "$use"; done
for std in c++17 c++20; do compile "kelp32.h, mingw g++ -std=$std" i686-w64-mingw32-g++ c++ "$std" "$use"; done
msvc=(--target=i686-pc-windows-msvc -fms-extensions)
compile "kelp32.h, clang MSVC mode, C11" clang c c11 "$use" "${msvc[@]}"
compile "kelp32.h, clang MSVC mode, C++17" clang c++ c++17 "$use" "${msvc[@]}"

exit $fail
