#!/usr/bin/env bash
# Runs a Windows program under Wine the way the tests and the demo need it:
# a private 32-bit prefix (WINEPREFIX, by default ./wineprefix), no debug
# chatter, and no prompts to install Mono or Gecko on the prefix's first start.
set -euo pipefail
: "${WINEPREFIX:=$PWD/wineprefix}"
export WINEPREFIX
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
exec wine "$@"
