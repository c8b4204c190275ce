#!/usr/bin/env bash
# Runs the README's test command the way a newcomer's machine would: in a
# brand-new Debian 12 tree (debootstrap, minbase) that has only make, git and
# ca-certificates, on a fresh clone of this repository's main branch
# (KELP_FRESH_REF names another branch). Then the Debian package is built,
# installed with dpkg -i, used by the consumers, and removed with dpkg -r.
# Needs root. The tree is kept in KELP_FRESH_ROOT (default /var/tmp/kelp-fresh)
# and made anew with KELP_FRESH_NEW=1. JOBS, when set, limits the build's
# parallel jobs as it does for make.
set -euo pipefail
root=${KELP_FRESH_ROOT:-/var/tmp/kelp-fresh}
repo=$(git rev-parse --show-toplevel)
mirror=${KELP_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then echo "fresh-check: run as root" >&2; exit 2; fi
command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null; }
}

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

if [ "${KELP_FRESH_NEW:-0}" = 1 ]; then rm -rf "$root"; fi
if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "fresh-check: making a minimal Debian 12 tree in $root"
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi

for fs in proc dev dev/pts sys; do
  mkdir -p "$root/$fs"
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root bash -c '
  set -e
  export DEBIAN_FRONTEND=noninteractive
  if ! command -v git >/dev/null || ! command -v make >/dev/null; then
    apt-get update -qq && apt-get install -y -qq make git ca-certificates >/dev/null
  fi'

rm -rf "$root/src/kelp"
mkdir -p "$root/src"
ref=${KELP_FRESH_REF:-main}
git clone -q --branch "$ref" "$repo" "$root/src/kelp"
echo "fresh-check: running the test command on a clean clone of $ref"
jobs=${JOBS:+JOBS=$JOBS}
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CI=true \
  bash -c "cd /src/kelp && make test $jobs"
echo "fresh-check: make package, then dpkg -i, the consumers, man kelp and dpkg -r"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CI=true \
  bash -c "cd /src/kelp && make package $jobs &&
    tests/install/check_package.sh build/native/package/kelp_*.deb . --install"
echo "fresh-check: passed"
