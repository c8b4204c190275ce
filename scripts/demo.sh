#!/usr/bin/env bash
# The main job: kelp32.dll used by a Windows host program under Wine, and the
# native kelp tool, on the same small sample; each says what it did.
set -euo pipefail
native=${1:-build/native} win32=${2:-build/win32}
top=$(cd "$(dirname "$0")/.." && pwd)
sample=$top/examples/sample.txt
kelp=$top/$native/cli/kelp
export WINEPREFIX=$top/$win32/wineprefix

echo "== kelp32.dll under Wine: examples/demo_host.cpp on examples/sample.txt"
(cd "$top/$win32/bin" && "$top/scripts/wine-run.sh" kelp_demo_host.exe "$sample")

echo
echo "== the native kelp tool on the same sample"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kelp" base64 encode "$sample" -o "$work/sample.b64"
echo "kelp base64 encode: $(wc -c <"$sample") bytes -> $(wc -c <"$work/sample.b64") characters; first line:"
head -n 1 "$work/sample.b64" | tr -d '\r'
"$kelp" base64 decode "$work/sample.b64" -o "$work/sample.back"
cmp -s "$sample" "$work/sample.back" && echo "kelp base64 decode: identical to the sample"
size=$(wc -c <"$sample")
"$kelp" lz compress "$sample" -o "$work/sample.lz" 2>/dev/null
echo "kelp lz compress: $size bytes -> $(wc -c <"$work/sample.lz")-byte stream (the length $size is kept beside it)"
"$kelp" lz decompress --length "$size" "$work/sample.lz" -o "$work/sample.lzback"
cmp -s "$sample" "$work/sample.lzback" && echo "kelp lz decompress --length $size: identical to the sample"
block=$(head -c 8 "$sample" | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
echo "KELP_DES_KEY=133457799BBCDFF1 kelp des encrypt $block: $(KELP_DES_KEY=133457799BBCDFF1 "$kelp" des encrypt "$block")"
