#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What the package made by build-package.sh holds, as Debian and software centres look for
# it: the licence, the desktop entry named by the AppStream id ID and starting with
# notification, the scalable icon beside the fixed sizes, and one release date throughout.
set -eu
build=$1 id=$2 released=$3
deb=$(ls "$build"/package-test/tavinor_*_amd64.deb)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
status=0
fail() { echo "$1"; status=1; }

copyright="$unpacked/usr/share/doc/tavinor/copyright"
grep -qx "License: GPL-3+" "$copyright" || fail "copyright: no GPL-3+ licence"
grep -q "/usr/share/common-licenses/GPL-3" "$copyright" || fail "copyright: no pointer to the licence text"
grep -q "LicenseRef\|Alle Rechte vorbehalten" "$copyright" && fail "copyright: a proprietary licence is left"

entry="$unpacked/usr/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
ls "$unpacked/usr/share/applications" | grep -qvx "$id.desktop" && fail "another desktop entry besides $id.desktop"
grep -qx "StartupNotify=true" "$entry" || fail "desktop entry: no StartupNotify=true"

svg="$unpacked/usr/share/icons/hicolor/scalable/apps/tavinor.svg"
[ -f "$svg" ] || fail "no scalable icon"
head -c 300 "$svg" | grep -q "<svg" || fail "the scalable icon is no SVG"
for size in 16 24 32 48 64 128 256; do
  [ -f "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/tavinor.png" ] || fail "no ${size}px icon"
done

metainfo="$unpacked/usr/share/metainfo/$id.metainfo.xml"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" || fail "metainfo: licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo: launchable"
grep -q "<release version=\"[^\"]*\" date=\"$released\">" "$metainfo" || fail "metainfo: release date"
# The changelog's first entry: version with the Debian revision, and the same day.
day=$(LC_ALL=C date -u -R -d "$released 12:00 UTC" | cut -c1-16)
zcat "$unpacked/usr/share/doc/tavinor/changelog.Debian.gz" | head -1 | grep -q "^tavinor ([0-9.]*-[0-9]*) " ||
  fail "changelog: no Debian revision"
zcat "$unpacked/usr/share/doc/tavinor/changelog.Debian.gz" | grep -m1 "^ -- " | grep -qF "$day" ||
  fail "changelog: not the release day $day"
exit $status
