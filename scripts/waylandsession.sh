#!/usr/bin/env bash
# Runs a command inside a private headless sway, the Wayland counterpart of scripts/xsession.sh.
# The compositor is torn down when the command ends, however it ends; its exit code is returned.
#   scripts/waylandsession.sh ctest --test-dir build -L e2e-wayland
#
# sway refuses to run as root, and a Wayland client reaches the compositor through a socket in a
# runtime folder that only the compositor's user may enter. So the compositor and every client of
# it run as one unprivileged user: nobody, or HANAPOT_WAYLANDSESSION_USER (in its primary group).
# The script itself runs as root (it switches with setpriv) or as that user (it switches to no one).
#
# The command runs as the caller, so that it may write where the caller may: ctest keeps its log in
# build/Testing, which nobody may not write. What speaks Wayland is started through the launcher
# the command finds in HANAPOT_WAYLANDSESSION_RUN:
#   "$HANAPOT_WAYLANDSESSION_RUN" program [args...]
# runs the program as that user, in the session's environment: WAYLAND_DISPLAY, SWAYSOCK,
# XDG_RUNTIME_DIR, XDG_SESSION_TYPE=wayland, a private HOME, PATH, the locale, and the QT_*,
# HANAPOT_*, CTEST_* and sanitizer variables of the moment it is called (so a test's ENVIRONMENT
# property reaches it); no DISPLAY, no desktop bus. The e2e-wayland tests are registered through it
# (tests/CMakeLists.txt), so that a test program and all it starts run as that user.
# What this asks of the build tree: the checkout and its build trees must be readable by that user
# (a checkout made with the usual umask is), and the programs executable by it (the build makes
# them mode 755). Folders above the checkout that the user cannot pass through (root's home, mode
# 0700) are opened for passing through while the session runs, when the script runs as root. A test that writes makes a
# temporary folder of its own. The build runs before, as the caller: ccache's cache is not that user's.
#
# The output is 1280 × 800 unless HANAPOT_WAYLANDSESSION_OUTPUT says otherwise ("1366x768").
# XWayland is off: sway starts no X server.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

user=${HANAPOT_WAYLANDSESSION_USER:-nobody}
group=$(id -gn "$user")
as_user=()
if [ "$(id -u)" -ne "$(id -u "$user")" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "waylandsession: run as root or as $user" >&2; exit 2; }
  as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
fi

# The session's home holds the sway config; its runtime folder holds the sockets.
workdir=$(mktemp -d)
rt="$workdir/rt"
mkdir -m 0700 "$rt"
cat >"$workdir/sway.conf" <<CONF
output HEADLESS-1 resolution ${HANAPOT_WAYLANDSESSION_OUTPUT:-1280x800} position 0 0
default_border none
focus_follows_mouse no
xwayland disable
CONF
[ ${#as_user[@]} -eq 0 ] || chown -R "$user:$group" "$workdir"
chmod 0700 "$workdir"

pids=()
reopened=() # "mode folder" of each folder opened for passing through, to be closed again
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$workdir"
  for entry in "${reopened[@]}"; do
    chmod "${entry%% *}" "${entry#* }" || true
  done
}
trap cleanup EXIT

# The launcher: the session's environment, built from nothing at each call.
{
  echo '#!/usr/bin/env bash'
  printf 'session_env=(HOME=%q XDG_RUNTIME_DIR=%q PATH=%q LANG=%q XDG_SESSION_TYPE=wayland)\n' \
    "$workdir" "$rt" "$PATH" "${LANG:-C.UTF-8}"
  cat <<'RUN'
# The compositor's sockets, once it has made them (sway itself is started before).
if [ -e "$(dirname "$0")/display" ]; then
  mapfile -t display <"$(dirname "$0")/display"
  session_env+=("${display[@]}")
fi
while IFS='=' read -r name _; do
  case "$name" in
  QT_* | HANAPOT_* | CTEST_* | ASAN_OPTIONS | UBSAN_OPTIONS | LSAN_OPTIONS | LC_*)
    session_env+=("$name=${!name}") ;;
  esac
done < <(env)
RUN
  printf 'exec %s env -i "${session_env[@]}" "$@"\n' "${as_user[*]}"
} >"$workdir/run"
chmod 0755 "$workdir/run"
in_session() { "$workdir/run" "$@"; }

# A checkout under a private folder (root's home, mode 0700) is out of that user's reach. Run as
# root, the script opens the folders above the checkout for passing through (o+x: not for
# listing) while the session runs, and gives them back their modes at the end.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [ ${#as_user[@]} -gt 0 ]; then
  path=
  IFS=/ read -ra parts <<<"${repo#/}"
  for part in "${parts[@]}"; do
    path="$path/$part"
    if ! in_session test -x "$path"; then
      reopened+=("$(stat -c %a "$path") $path")
      chmod o+x "$path"
    fi
  done
fi
if ! in_session test -r "$repo" -a -x "$repo"; then
  echo "waylandsession: $user cannot read $repo; see the header of $0" >&2
  exit 2
fi

# exec: $! is sway itself, so that it can be ended by its id.
( exec "$workdir/run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$workdir/sway.conf" >"$workdir/sway.log" 2>&1 ) &
pids+=($!)
sway_pid=$!

wait_for() { # seconds, description, test command...
  local limit=$1 what=$2
  shift 2
  for ((n = 0; n < limit * 10; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    if ! kill -0 "$sway_pid" 2>/dev/null; then
      echo "waylandsession: sway ended before $what came up:" >&2
      cat "$workdir/sway.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "waylandsession: $what did not come up" >&2
  cat "$workdir/sway.log" >&2
  return 1
}
# The compositor picks the first free socket name (wayland-1 when wayland-0 is taken, or as here
# where sway skips it); the IPC socket comes with it.
socket_of() { find "$rt" -maxdepth 1 -type s -name "$1" -printf '%f\n' | sort | head -n1; }
has_socket() { [ -n "$(socket_of "$1")" ]; }
wait_for 20 "the Wayland socket" has_socket 'wayland-*'
wait_for 20 "sway's IPC socket" has_socket 'sway-ipc.*.sock'
wayland_display=$(socket_of 'wayland-*')
swaysock="$rt/$(socket_of 'sway-ipc.*.sock')"
printf 'WAYLAND_DISPLAY=%s\nSWAYSOCK=%s\n' "$wayland_display" "$swaysock" >"$workdir/display"
# The compositor answers on its IPC socket once its outputs are set up.
wait_for 20 "sway" in_session swaymsg -t get_outputs

# The caller's own clients (run as root, say) reach the compositor too, though not as its user.
export WAYLAND_DISPLAY="$wayland_display" SWAYSOCK="$swaysock" XDG_RUNTIME_DIR="$rt" \
  XDG_SESSION_TYPE=wayland HANAPOT_WAYLANDSESSION_RUN="$workdir/run"
unset DISPLAY DBUS_SESSION_BUS_ADDRESS
set +e
"$@"
rc=$?
set -e
exit $rc
