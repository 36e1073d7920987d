#!/usr/bin/env bash
# Start-up and memory of Hanapot beside two other tray programs, in one X session (Xvfb, openbox,
# trayer):
#   - Hanapot: a temporary portable copy with the starter data, starting in the tray
#     (Window.Minimize);
#   - the floor: bench_trayfloor, a bare Qt tray program (a tray icon with a menu and one grabbed
#     key);
#   - CopyQ, the Qt clipboard manager packaged by Debian (installed when missing).
# Each is started RUNS times (7 unless told), in turn, after one start each that is not counted.
# Start-up is the time from exec until the tray icon is docked (bench_trayprobe: a window of the
# program taken into the tray host's window and viewable), the same criterion for all three;
# memory is read 3 s later, summed over the program's processes: VmRSS and PSS.
#
#   bench/compare.sh [build-dir] [runs]
#
# It builds what it needs, starts its own X session, and prints the medians and the ratios.
# Timings taken while other work loads the machine say little: the load is printed with them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-7}

if [ -z "${HANAPOT_COMPARE_SESSION:-}" ]; then
  "$here/scripts/deps.sh" bench
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target hanapot bench_trayfloor bench_trayprobe >/dev/null
  fi
  HANAPOT_COMPARE_SESSION=1 exec "$here/scripts/xsession.sh" "$0" "$build" "$runs"
fi

. "$here/bench/trayruns.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe=("$build/bench/bench_trayprobe" --settle 3 --)

# Hanapot: a portable installation that starts in the tray.
mkdir -p "$work/hanapot"
cp "$build/hanapot" "$work/hanapot/"
cp -r "$here/data/Data" "$here/data/GenreList.ini" "$work/hanapot/"
printf '[Window]\r\nMinimize=1\r\n' >"$work/hanapot/hanapot.ini"

# Each program has a home of its own, kept from one start to the next as a user's is.
for p in hanapot floor copyq; do
  mkdir -p "$work/home-$p/run"
  chmod 700 "$work/home-$p/run"
done
run() { # name
  local home=$work/home-$1
  local env=(env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache")
  case $1 in
  hanapot) "${env[@]}" "${probe[@]}" "$work/hanapot/hanapot" ;;
  floor) "${env[@]}" "${probe[@]}" "$build/bench/bench_trayfloor" ;;
  copyq) "${env[@]}" "${probe[@]}" copyq ;;
  esac
}

programs=(hanapot floor copyq)
start_in_turn "$runs" "${programs[@]}"

declare -A mStart mRss mPss
echo
printf '%-8s %12s %10s %10s   %s\n' program "start-up ms" "RSS MiB" "PSS MiB" "start-up of each run (ms)"
for p in "${programs[@]}"; do
  mStart[$p]=$(median <<<"${samples[$p/startup_ms]}")
  mRss[$p]=$(median <<<"${samples[$p/rss_kib]}")
  mPss[$p]=$(median <<<"${samples[$p/pss_kib]}")
  printf '%-8s %12s %10.1f %10.1f   %s\n' "$p" "${mStart[$p]}" \
    "$(calc "${mRss[$p]} / 1024")" "$(calc "${mPss[$p]} / 1024")" "${samples[$p/startup_ms]}"
done

echo
toFloor=$(calc "${mStart[hanapot]} / ${mStart[floor]}")
toCopyq=$(calc "${mStart[hanapot]} / ${mStart[copyq]}")
rssAbove=$(calc "(${mRss[hanapot]} - ${mRss[floor]}) / 1024")
pssAbove=$(calc "(${mPss[hanapot]} - ${mPss[floor]}) / 1024")
printf 'start-up Hanapot/floor  %5.2f   target <= 1.20   %s\n' "$toFloor" "$(verdict "$toFloor <= 1.2")"
# CopyQ stays as a reference only: it docks at about twice the floor's time, so half of its time
# would lie at the floor itself.
printf 'start-up Hanapot/copyq  %5.2f   (reference)\n' "$toCopyq"
printf 'RSS Hanapot - floor    %+5.1f MiB   target <= +6   %s\n' "$rssAbove" "$(verdict "$rssAbove <= 6")"
printf 'PSS Hanapot - floor    %+5.1f MiB\n' "$pssAbove"
