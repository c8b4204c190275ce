#!/usr/bin/env bash
# Installs a build into a fresh temporary prefix and checks what a user
# gets: exactly the public headers, both libraries (libkelp.so with its
# soname, exporting the public API only), the CMake package, kelp.pc and the
# tool; then builds and runs the consumers against it.
# usage: check_install.sh BUILD_DIR
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }

check 'cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; false; }' \
  "cmake --install into $prefix"
rm -f "$prefix/install.log"

headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
check '[ "$headers" = "./kelp/base64.h ./kelp/des.h ./kelp/kelp.h ./kelp/kelp32.h ./kelp/lz77.h " ]' \
  "the five public headers and nothing else under include/ ($headers)"
for f in lib/libkelp.a lib/libkelp.so lib/cmake/kelp/kelpConfig.cmake \
         lib/cmake/kelp/kelpConfigVersion.cmake lib/pkgconfig/kelp.pc bin/kelp; do
  check '[ -e "$prefix/$f" ]' "installs $f"
done

so=$prefix/lib/libkelp.so
soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
check '[ -n "$soname" ] && [ -e "$prefix/lib/$soname" ] && [ "$(readlink -f "$so")" = "$(readlink -f "$prefix/lib/$soname")" ]' \
  "libkelp.so has a soname ($soname) and links to it"
check '[[ $(basename "$(readlink -f "$so")") =~ ^libkelp\.so\.[0-9]+\.[0-9]+\.[0-9]+$ ]]' \
  "libkelp.so is versioned ($(basename "$(readlink -f "$so")"))"

# Every defined dynamic symbol is a public C function or belongs to one of
# the two public classes; all the public C functions are there.
symbols=$(nm -D --defined-only "$so" | awk '{print $3}' | c++filt)
public_c="Base64Encode Base64Decode DesSetKey DesEncryptBlock DesDecryptBlock kelp_lz77_create
kelp_lz77_destroy kelp_lz77_compress kelp_lz77_decompress kelp_lz77_compress_bound kelp_lz77_max_stream_read"
unexpected=$(grep -v -x -F -f <(tr ' ' '\n' <<<"$public_c") <<<"$symbols" |
  grep -v -E '^((vtable|typeinfo|typeinfo name) for )?CCompress(LZ77)?(::|$)' || true)
check '[ -z "$unexpected" ]' "libkelp.so exports the public API only${unexpected:+ (also: $(tr '\n' ' ' <<<"$unexpected"))}"
missing=$(for s in $public_c; do grep -q -x "$s" <<<"$symbols" || echo "$s"; done)
check '[ -z "$missing" ]' "libkelp.so exports every public C function${missing:+ (missing: $missing)}"
check 'grep -q "^CCompressLZ77::Compress(" <<<"$symbols"' "libkelp.so exports CCompressLZ77"

"$here/check_consumers.sh" "$prefix" || fail=1
exit $fail
