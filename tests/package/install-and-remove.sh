#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the package made by build-package.sh on this machine, runs the program from it,
# removes it again and checks that nothing of it is left. Needs root; leaves a Tavinor that
# is installed already alone (exit 77: skipped).
set -eu
build=$1 version=$2
deb=$(ls "$build"/package-test/tavinor_*_amd64.deb)
[ "$(id -u)" -eq 0 ] || { echo "needs root"; exit 77; }
if dpkg-query -W -f='${Status}' tavinor 2>/dev/null | grep -q installed || [ -e /usr/bin/tavinor ]; then
  echo "a Tavinor is installed already"; exit 77
fi
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')

# dpkg checks the computed dependencies against what the machine has.
dpkg -i "$deb"
trap 'dpkg -r tavinor >/dev/null 2>&1 || true' EXIT
shown=$(/usr/bin/tavinor --version)
[ "$shown" = "Tavinor $version" ] || { echo "version: '$shown'"; exit 1; }
man -w tavinor | grep -qx /usr/share/man/man1/tavinor.1.gz
LANGUAGE=de man -w -L de tavinor | grep -qx /usr/share/man/de/man1/tavinor.1.gz
for f in $files; do [ -e "$f" ] || { echo "not installed: $f"; exit 1; }; done

dpkg -r tavinor
trap - EXIT
left=0
for f in $files; do
  if [ -e "$f" ]; then echo "left behind: $f"; left=1; fi
done
status=$(dpkg-query -W -f='${Status}' tavinor 2>/dev/null || true)
case "$status" in *not-installed*|"") ;; *) echo "package status: $status"; left=1 ;; esac
if grep -qs tavinor /usr/share/applications/mimeinfo.cache; then
  echo "the desktop's MIME cache still names Tavinor"; left=1
fi
exit $left
