#!/usr/bin/env bash
# Checks the LZ77 suffix search's two builds in the objects of the 32-bit
# build: the second, compiled with SSE2 (*_sse2 objects), defines no symbol
# outside kelp::lz77::sse2, since the linker would take a symbol that both
# define (an inline function not inlined) from either; and the first
# build's objects of the suffix search use no SSE register. A processor
# without SSE2 then never meets SSE2 code outside the second build.
# usage: check_sse2_build.sh NM OBJDUMP OBJECTS...
set -euo pipefail
nm=$1 objdump=$2
shift 2

fail=0
second=0
for obj in "$@"; do
  name=$(basename "$obj")
  case "$name" in
    suffix_array_sse2.* | candidate_scan_sse2.*)
      second=1
      # Defined symbols with external linkage (upper-case types).
      outside=$("$nm" -C --defined-only "$obj" | awk '$2 ~ /^[A-Z]$/' | grep -v ' kelp::lz77::sse2::' || true)
      if [ -n "$outside" ]; then
        echo "FAILED: $name defines symbols outside kelp::lz77::sse2:"
        echo "$outside"
        fail=1
      else
        echo "ok: $name defines symbols of kelp::lz77::sse2 only"
      fi
      ;;
    suffix_array.* | suffix_presort.* | match_tree.* | position_wavelet.* | suffix_path.*)
      if "$objdump" -d "$obj" | grep -q '%xmm'; then
        echo "FAILED: $name, of the plain build, uses SSE registers"
        fail=1
      else
        echo "ok: $name uses no SSE register"
      fi
      ;;
  esac
done
if [ "$second" = 0 ]; then
  echo "FAILED: no object of the second build among the objects given"
  fail=1
fi
exit $fail
