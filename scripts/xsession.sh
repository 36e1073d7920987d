#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb, the openbox window manager and the trayer
# notification area. The session is torn down when the command ends; its exit code is returned.
#   scripts/xsession.sh ctest -L '^e2e$'
# The screen is 1280 × 800 unless HANAPOT_XSESSION_SCREEN says otherwise ("1366x768").
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

workdir=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

wait_for() { # seconds, description, test command...
  local limit=$1 what=$2
  shift 2
  for ((n = 0; n < limit * 10; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "xsession: $what did not come up" >&2
  return 1
}

# Xvfb picks a free display and tells us its number.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 "${HANAPOT_XSESSION_SCREEN:-1280x800}x24" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 10 "Xvfb" test -s "$workdir/display"
export DISPLAY=":$(head -n1 "$workdir/display")"
wait_for 10 "Xvfb" xdpyinfo

# The tray icon talks to the tray host through X only (no desktop bus in this session).
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

trayer --edge top --align right --widthtype pixel --width 160 --height 28 --SetDockType true \
  --transparent false --expand true >"$workdir/trayer.log" 2>&1 &
pids+=($!)
wait_for 10 "trayer" sh -c 'xwininfo -root -children | grep -qi trayer'

set +e
"$@"
rc=$?
set -e
exit $rc
