#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs share-bench on a Btrfs made for it in an image under /tmp, mounted in a mount
# namespace of its own. Needs root and btrfs-progs.
#   bench/share-bench.sh [GROUPS [COPIES [BYTES]]]   (default: 1000 groups of 1 + 10 copies of 1 MiB)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
groups=${1:-1000} copies=${2:-10} bytes=${3:-1048576}
work=$(mktemp -d /tmp/share-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Room for every file before sharing, and a quarter more for the file system's own data.
size=$(( groups * (copies + 1) * bytes / 4 * 5 + (512 << 20) ))
truncate -s "$size" "$work/btrfs.img"
mkfs.btrfs -q -f "$work/btrfs.img" >/dev/null
mkdir "$work/mnt"
unshare -m sh -c "mount --make-rprivate / && mount -o loop '$work/btrfs.img' '$work/mnt' &&
  '$here/build/bench/share-bench' '$work/mnt' $groups $copies $bytes"
