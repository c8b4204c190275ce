#!/usr/bin/env bash
# Builds the Debian package of a build into a temporary folder and checks
# what it holds (check_package.sh without installing it).
# usage: package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
"$(dirname "$0")/check_package.sh" "$(ls "$out"/*.deb)" "$source"
