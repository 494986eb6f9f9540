#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The package made by build-package.sh is one that another build of the same commit makes
# again byte for byte: made a second time it is the same file, every time in its archives
# is EPOCH, and the program in it holds no path of the folder it was built in.
set -eu
build=$1 epoch=$2
deb=$(ls "$build"/package-test/tavinor_*_amd64.deb)
again="$build/package-again"
rm -rf "$again"
SOURCE_DATE_EPOCH=$epoch cpack -G DEB --config "$build/CPackConfig.cmake" -B "$again" >/dev/null
cmp "$deb" "$again"/tavinor_*_amd64.deb || { echo "made twice, the packages differ"; exit 1; }
rm -rf "$again"

# ar members, then the entries of both archives: each with the one time.
status=0
python3 - "$deb" "$epoch" <<'PY' || status=1
import io, subprocess, sys, tarfile
deb, epoch = sys.argv[1], int(sys.argv[2])
wrong = []
for part in ("--ctrl-tarfile", "--fsys-tarfile"):
    data = subprocess.run(["dpkg-deb", part, deb], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        wrong += [f"{m.name}: {m.mtime}" for m in tar.getmembers() if m.mtime != epoch]
with open(deb, "rb") as f:
    raw = f.read()
# ar header: name 16, mtime 12 ... after the 8-byte magic, members one after another.
at = 8
while at + 60 <= len(raw):
    name, mtime, size = raw[at:at+16].strip(), int(raw[at+16:at+28]), int(raw[at+48:at+58])
    if mtime != epoch:
        wrong.append(f"{name.decode()}: {mtime}")
    at += 60 + size + (size & 1)
for w in wrong[:10]:
    print("time not", epoch, "-", w)
sys.exit(1 if wrong else 0)
PY

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
if grep -q -F "$(cd "$build" && pwd)" "$unpacked/usr/bin/tavinor"; then
  echo "the program names its build folder"; status=1
fi
exit $status
