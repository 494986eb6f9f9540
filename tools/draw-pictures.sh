#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the pictures in resources/ (PNG, and the icon also as SVG) from
# tools/draw-pictures.cpp. Needs qt6-svg-dev besides what the build needs.
# Usage: tools/draw-pictures.sh [--preview DIR]   (DIR gets enlarged copies to inspect)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/../resources"
bin=$(mktemp /tmp/draw-pictures.XXXXXX)
trap 'rm -f "$bin"' EXIT

# shellcheck disable=SC2046  # pkg-config output is meant to split into flags
g++ -std=c++20 -O1 -Wall -Wextra -fPIC -o "$bin" "$here/draw-pictures.cpp" $(pkg-config --cflags --libs Qt6Gui Qt6Svg)

if [ "${1:-}" = "--preview" ] && [ -n "${2:-}" ]; then
    mkdir -p "$2"
fi
QT_QPA_PLATFORM=offscreen "$bin" "$(cd "$out" && pwd)" "$@"
