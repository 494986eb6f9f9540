#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Tavinor in a virtual X display with a window manager and saves a screenshot.
#   tools/screenshot.sh OUT.png [SECONDS] [-- program arguments]
# The program is taken from build/tavinor; TAVINOR_SCREENSHOT_WINDOW picks the window
# to capture by its title (default: the whole screen).
set -euo pipefail
out=${1:?output file}
wait_s=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY=$display
command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & }
"$here/build/tavinor" &
app=$!
# Wait until the main window is mapped, then give it time to settle.
for _ in $(seq 50); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Tavinor": ("tavinor"' && break
  sleep 0.2
done
sleep "$wait_s"
if [ -n "${TAVINOR_SCREENSHOT_WINDOW:-}" ]; then
  id=$(xwininfo -root -tree | grep -F "\"$TAVINOR_SCREENSHOT_WINDOW\"" | head -n1 | awk '{print $1}')
  import -window "$id" "$out"
else
  import -window root "$out"
fi
kill $app 2>/dev/null || true
