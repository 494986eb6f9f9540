#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build folder BUILD into BUILD/package-test/, with every
# time in it EPOCH (seconds, as SOURCE_DATE_EPOCH).
set -eu
build=$1 epoch=$2
rm -rf "$build/package-test"
SOURCE_DATE_EPOCH=$epoch cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package-test" >/dev/null
ls "$build"/package-test/tavinor_*_amd64.deb
