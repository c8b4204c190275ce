#!/usr/bin/env bash
# Checks the Debian package: what it holds, and (as root, on a machine it
# may change, such as the fresh Debian tree of scripts/fresh-check.sh) that
# it installs with dpkg -i, that the consumers build against the installed
# files, that `man kelp` shows the page, and that dpkg -r removes it all.
# usage: check_package.sh DEB SOURCE_DIR [--install]
set -uo pipefail
deb=$1 source=$2 mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
fail=0
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected="/usr/bin/kelp /usr/include/kelp/kelp.h /usr/include/kelp/base64.h /usr/include/kelp/lz77.h
/usr/include/kelp/des.h /usr/include/kelp/kelp32.h /usr/lib/libkelp.a /usr/lib/libkelp.so
/usr/lib/cmake/kelp/kelpConfig.cmake /usr/lib/cmake/kelp/kelpConfigVersion.cmake /usr/lib/pkgconfig/kelp.pc"
# The manual page comes with the tool's sources.
man_page=0
[ -e "$source/cli/kelp.1" ] && { man_page=1; expected+=" /usr/share/man/man1/kelp.1"; }
for f in $expected; do
  check 'grep -qx "$f" <<<"$contents"' "the package holds $f"
done
check 'dpkg-deb -f "$deb" Depends | grep -q libstdc++' "Depends: $(dpkg-deb -f "$deb" Depends)"

if [ "$mode" = --install ]; then
  check 'dpkg -i "$deb" >/dev/null' "dpkg -i $(basename "$deb")"
  check 'kelp --help >/dev/null' "the installed kelp runs"
  "$here/check_consumers.sh" /usr || fail=1
  if [ $man_page = 1 ]; then
    check 'man -P cat kelp 2>/dev/null | grep -q "kelp"' "man kelp shows the page"
  else
    echo "skipped: man kelp (no cli/kelp.1 in this tree)"
  fi
  check 'dpkg -r kelp >/dev/null' "dpkg -r kelp"
  left=$(for f in $expected; do [ -e "$f" ] && echo "$f"; done)
  check '[ -z "$left" ] && [ ! -e /usr/include/kelp ]' "dpkg -r removes every file${left:+ (left: $left)}"
fi
exit $fail
