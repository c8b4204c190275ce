#!/usr/bin/env bash
# Installs what kelp needs to build and test, on Debian 12.
# Idempotent and quiet: it touches apt only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  libgtest-dev libbenchmark-dev libcli11-dev
  libssl-dev openssl zlib1g-dev liblz4-dev
  clang libclang-rt-14-dev
  dpkg-dev file man-db llvm lld
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}; arch=${p#*:}
  [ "$arch" = "$p" ] && arch=""
  query=$name${arch:+:$arch}
  status=$(dpkg-query -W -f='${db:Status-Status}' "$query" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ -z "${need_update:-}" ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]:-(refreshing lists)}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
