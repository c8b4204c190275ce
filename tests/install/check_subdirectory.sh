#!/usr/bin/env bash
# Builds a consumer that takes kelp in with add_subdirectory, on a machine
# state where the test-only packages are absent: every package that kelp's
# tool, tests or benchmarks look for is disabled, so any find_package of
# them fails the configure. Then no test, tool or benchmark target may exist,
# and the consumer must build and run, with the static library by default
# and the shared one under BUILD_SHARED_LIBS.
# usage: check_subdirectory.sh KELP_SOURCE_DIR
set -uo pipefail
source=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }

absent=()
for p in GTest CLI11 OpenSSL Python3 benchmark ZLIB Threads; do absent+=("-DCMAKE_DISABLE_FIND_PACKAGE_$p=ON"); done
# kelp::kelp is libkelp.a by default and libkelp.so with BUILD_SHARED_LIBS.
for shared in OFF ON; do
  b=$work/shared-$shared
  if [ $shared = ON ]; then built=libkelp.so; unbuilt=libkelp.a; else built=libkelp.a; unbuilt=libkelp.so; fi
  echo "-- BUILD_SHARED_LIBS=$shared"
  check 'cmake -S "$here/consumer_subdirectory" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DKELP_SOURCE_DIR="$source" -DBUILD_SHARED_LIBS=$shared "${absent[@]}" >"$work/configure.log" 2>&1 ||
         { cat "$work/configure.log"; false; }' \
    "configures with GoogleTest, CLI11, OpenSSL, Python, benchmark, zlib and Threads absent"
  targets=$(cmake --build "$b" --target help 2>/dev/null | sed -n 's/^\([^:]*\): .*/\1/p')
  extra=$(grep -E '(_tests?|_bench|kelp_tool|kelp_models|_host|fuzz_)' <<<"$targets" || true)
  check '[ -z "$extra" ]' "no test, tool or benchmark targets${extra:+ (found: $(tr '\n' ' ' <<<"$extra"))}"
  check '[ "$(cd "$b" && ctest -N 2>/dev/null | sed -n "s/^Total Tests: //p")" = 0 ]' "no tests registered"
  check 'cmake --build "$b" >"$work/build.log" 2>&1 || { cat "$work/build.log"; false; }' "builds"
  check '[ -e "$b/kelp/$built" ] && [ ! -e "$b/kelp/$unbuilt" ]' "builds $built only, the library kelp::kelp is"
  check '"$b/consumer" | grep -qx "kelp C++ consumer: ok"' "the consumer runs"
done
exit $fail
