#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# TAVINOR_TEST_SCALE=2 runs the program scaled (QT_SCALE_FACTOR), on a laptop's screen:
# at 2x its windows' designed sizes reach past it, and must be made to fit.
screen=1280x800
if [ -n "${TAVINOR_TEST_SCALE:-}" ]; then
  export QT_SCALE_FACTOR="$TAVINOR_TEST_SCALE"
  screen=1400x900
fi
export QT_QPA_PLATFORM=xcb
# TAVINOR_TEST_LANG=en_US.UTF-8 runs the program on a desktop set to that language alone
# (the tests read German otherwise).
if [ -n "${TAVINOR_TEST_LANG:-}" ]; then
  unset LANGUAGE LC_ALL LC_MESSAGES
  export LANG="$TAVINOR_TEST_LANG" TAVINOR_TEST_DESKTOP_LANGUAGE=1
fi
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$dir/display")"
# The desktop's own menu is left out: a stray click on the desktop would open it, and its
# "Exit" ends the window manager in the middle of a test.
sed '/<context name="Root">/,/<\/context>/d' /etc/xdg/openbox/rc.xml >"$dir/rc.xml"
# A window manager that ends mid-test (openbox has, rarely, on a loaded machine)
# is started again, as a desktop session does; the run says so on standard error.
(
  child=""
  trap '[ -z "$child" ] || kill "$child" 2>/dev/null; exit 0' TERM
  while :; do
    openbox --config-file "$dir/rc.xml" >>"$dir/wm.log" 2>&1 &
    child=$!
    wait "$child"
    echo "openbox ended with status $?; started again" >>"$dir/wm.log"
    sleep 0.2
  done
) &
wm=$!
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
# Openbox announces itself before it has finished starting, and a window mapped in that
# time is never managed: it stays unmapped for good. A window of the desktop's own is
# shown first (again, should it be lost so), and the command runs once the window manager
# has taken one on and it is gone again.
clients() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -c '0x'; }
managed=""
for _ in $(seq 6); do
  xmessage -name with-desktop-probe "with-desktop" >/dev/null 2>&1 &
  probe=$!
  for _ in $(seq 200); do [ "$(clients)" != 0 ] && managed=1 && break; sleep 0.05; done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  [ -n "$managed" ] && break
done
for _ in $(seq 200); do [ "$(clients)" = 0 ] && break; sleep 0.05; done
if [ -z "$managed" ] || [ "$(clients)" != 0 ]; then
  echo "with-desktop: the window manager does not manage windows" >&2
  exit 1
fi
"$@"
status=$?
if grep -q "started again" "$dir/wm.log"; then
  echo "with-desktop: the window manager ended during the test:" >&2
  tail -n 20 "$dir/wm.log" >&2
fi
exit $status
