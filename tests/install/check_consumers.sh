#!/usr/bin/env bash
# Builds and runs the two consumers against an installed kelp, as its users
# would: a C program through pkg-config, linked with the shared library, and
# a C++ program through find_package(kelp), linked with the static one.
# usage: check_consumers.sh PREFIX    (/usr for the Debian package)
set -uo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
check 'pkg-config --exists kelp' "pkg-config finds kelp ($(pkg-config --modversion kelp 2>/dev/null))"
libdir=$(pkg-config --variable=libdir kelp)
# shellcheck disable=SC2046  # pkg-config's flags are words
check 'cc -std=c99 -Wall -Wextra -pedantic -Werror "$here/consumer_c/main.c" -o "$work/c_consumer" \
         $(pkg-config --cflags --libs kelp) -Wl,-rpath,"$libdir" 2>"$work/c.log" || { cat "$work/c.log"; false; }' \
  "C consumer builds with pkg-config --cflags --libs kelp"
if [ -x "$work/c_consumer" ]; then
  check 'needed "$work/c_consumer" | grep -qx "libkelp.so.[0-9]*.[0-9]*"' "C consumer links libkelp.so"
  check '"$work/c_consumer" | grep -qx "kelp C consumer: ok"' "C consumer runs: $("$work/c_consumer" | tail -n 1)"
fi

check 'cmake -S "$here/consumer_cxx" -B "$work/cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_PREFIX_PATH="$prefix" >"$work/cxx.log" 2>&1 &&
       cmake --build "$work/cxx" >>"$work/cxx.log" 2>&1 || { cat "$work/cxx.log"; false; }' \
  "C++ consumer builds with find_package(kelp) and kelp::kelp (static by default)"
if [ -x "$work/cxx/consumer" ]; then
  check '! needed "$work/cxx/consumer" | grep -q "^libkelp"' "C++ consumer has the static library inside"
  check '"$work/cxx/consumer" | grep -qx "kelp C++ consumer: ok"' "C++ consumer runs: $("$work/cxx/consumer" | tail -n 1)"
fi
exit $fail
