#!/usr/bin/env bash
# Unpacks the Windows SDK zip and uses it as a host developer would:
# - a C host built with mingw-w64 gcc links kelp32.dll implicitly through
#   lib/libkelp32.dll.a (stdcall declarations, decorated names) and calls all
#   seven exports under Wine;
# - the README's complete host builds and runs as printed;
# - kelp32.h compiles in MSVC mode (clang --target=i686-pc-windows-msvc), C
#   and C++, and a host built so links with lld-link against lib/kelp32.lib
#   and runs under Wine.
# usage: check_sdk.sh ZIP MINGW_GCC   (WINEPREFIX set by the caller)
set -uo pipefail
zip=$1 cc=$2
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }
wine_run() { (cd "$(dirname "$1")" && "$top/scripts/wine-run.sh" "./$(basename "$1")"); }
warn=(-Wall -Wextra -Werror)

(cd "$work" && cmake -E tar xf "$zip")
sdk=$(ls -d "$work"/kelp32-sdk-*)
for f in bin/kelp32.dll lib/kelp32.def lib/libkelp32.dll.a lib/kelp32.lib include/kelp/kelp32.h README.md; do
  check '[ -f "$sdk/$f" ]' "the SDK holds $f"
done
mkdir -p "$work/run"
cp "$sdk/bin/kelp32.dll" "$work/run/"

# The mingw-w64 host.
check '! grep -q -E "(LoadLibrary[AW]?|GetProcAddress) *\(" "$here/sdk_host_mingw.c" "$here/sdk_checks.h"' \
  "the host never loads the DLL itself"
check '"$cc" -std=c99 -pedantic -O2 "${warn[@]}" -I"$sdk/include" "$here/sdk_host_mingw.c" \
         -L"$sdk/lib" -lkelp32 -o "$work/run/host_mingw.exe"' \
  "C host builds with i686-w64-mingw32-gcc against lib/libkelp32.dll.a"
imports=$(i686-w64-mingw32-objdump -p "$work/run/host_mingw.exe" 2>/dev/null |
  sed -n '/DLL Name: kelp32.dll/,/^$/p' | awk '$NF ~ /^ZRK_/ {print $NF}' | sort | tr '\n' ' ')
check '[ "$imports" = "ZRK_Compress ZRK_Decode64 ZRK_Decompress ZRK_Des_dc ZRK_Des_ec ZRK_Des_ky ZRK_Encode64 " ]' \
  "it imports all seven exports from kelp32.dll by their undecorated names ($imports)"
out=$(wine_run "$work/run/host_mingw.exe" 2>&1)
grep '^FAILED' <<<"$out"
check 'grep -q "sdk host (mingw): 0 failed" <<<"$out"' "it runs under Wine: $(tail -n 1 <<<"$out")"

# The README's host, exactly as printed.
sed -n '/^```c$/,/^```$/p' "$sdk/README.md" | sed '1d;$d' >"$work/readme_host.c"
check '"$cc" -std=c99 -O2 "${warn[@]}" -I"$sdk/include" "$work/readme_host.c" -L"$sdk/lib" -lkelp32 \
         -o "$work/run/readme_host.exe"' "the README host builds"
out=$(wine_run "$work/run/readme_host.exe" 2>&1)
check 'grep -q "SGVsbG8=" <<<"$out" && grep -q "decoded: Hello, 0 errors" <<<"$out" &&
       grep -q "lz77: 12 bytes -> 6, back identical" <<<"$out" && grep -q "des: 85E813540F0AB405" <<<"$out"' \
  "the README host prints what its comments say"

# MSVC mode.
msvc=(clang --target=i686-pc-windows-msvc -fms-extensions "${warn[@]}" -I"$sdk/include")
for lang in c c++; do
  check 'printf "#include <kelp/kelp32.h>\n" | "${msvc[@]}" -x $lang -fsyntax-only -' "kelp32.h compiles in MSVC mode as $lang"
done
printf 'LIBRARY kernel32.dll\nEXPORTS\n  ExitProcess@4\n' >"$work/kernel32.def"
check '"${msvc[@]}" -O2 -c "$here/sdk_host_msvc.c" -o "$work/host_msvc.obj" &&
       llvm-dlltool -m i386 -k -d "$work/kernel32.def" -l "$work/kernel32.lib" &&
       lld-link /nologo /subsystem:console /entry:sdk_host_entry /nodefaultlib \
         /out:"$work/run/host_msvc.exe" "$work/host_msvc.obj" "$sdk/lib/kelp32.lib" "$work/kernel32.lib"' \
  "an MSVC-mode host links with lld-link against lib/kelp32.lib"
wine_run "$work/run/host_msvc.exe" >/dev/null 2>&1
rc=$?
check '[ $rc = 0 ]' "it runs under Wine with all checks passed (failed checks: $rc)"
exit $fail
