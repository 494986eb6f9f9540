#!/bin/sh
# Makes the Debian package from the build folder BUILD into BUILD/package-test/.
set -eu
build=$1
rm -rf "$build/package-test"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/package-test" >/dev/null
ls "$build"/package-test/tavinor_*_amd64.deb
