#!/usr/bin/env bash
# Runs a command on a virtual screen of its own with the openbox window manager, as on a
# user's desktop: user-level tests need focus, window states and title bar buttons.
# Each run has a display of its own, so tests may run side by side.
set -uo pipefail
dir=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# Neither helper keeps the caller's output open: a test runner waits for it to close.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$dir/display")"
# The desktop's own menu is left out: a stray click on the desktop would open it, and its
# "Exit" ends the window manager in the middle of a test.
sed '/<context name="Root">/,/<\/context>/d' /etc/xdg/openbox/rc.xml >"$dir/rc.xml"
openbox --config-file "$dir/rc.xml" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
status=$?
kill -0 "$wm" 2>/dev/null || echo "with-desktop: the window manager ended during the test" >&2
exit $status
