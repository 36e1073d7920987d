#!/usr/bin/env bash
# Start-up and memory of Hanapot with a large collection beside the same program with the starter
# data, in one X session (Xvfb, openbox, trayer):
#   - starter: a temporary portable copy with the bundled data (data/), starting in the tray
#     (Window.Minimize);
#   - big: the same with the collection bench_makecollection writes (50 kaomoji genres of 2,000,
#     10 AA genres of 1,000 titles, each title with its entry file, every genre in the menu).
# Each is started RUNS times (7 unless told), in turn, after one start each that is not counted.
# Start-up is the time from exec until the tray icon is docked and memory is read 3 s later
# (bench_trayprobe, as bench/compare.sh measures). Then the program is used: `hanapot --search`
# and `hanapot --popup` are sent to the running copy, each window is waited for and closed with
# Escape, and the memory is read again 3 s later (information, no target).
#
#   bench/scale.sh [build-dir] [runs]
#
# It builds what it needs, starts its own X session, and prints the medians and the ratios
# against the targets: resident memory above the starter data <= 3 x the big collection's data
# (every byte under Data/ and GenreList.ini), start-up <= 1.5 x the starter data's.
# Timings taken while other work loads the machine say little: the load is printed with them.
set -euo pipefail

# The use of a running copy, run by bench_trayprobe --then: scale.sh --use HANAPOT-BINARY
if [ "${1:-}" = --use ]; then
  hanapot=$2
  # Waits up to `tenths` tenths of a second for the test command to succeed.
  wait_for() { # tenths, description, test command...
    local tenths=$1 what=$2
    shift 2
    for ((n = 0; n < tenths * 2; n++)); do
      "$@" >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    echo "scale: $what did not happen" >&2
    return 1
  }
  visible() { xdotool search --onlyvisible --pid "$TRAYPROBE_PID" 2>/dev/null | sort; }
  searchWindow() { xdotool search --onlyvisible --name '^Hanapot 検索$'; }
  "$hanapot" --search
  wait_for 100 "the search window showing" searchWindow
  xdotool windowactivate --sync "$(searchWindow | head -n1)" key Escape
  wait_for 100 "the search window closing" eval '! searchWindow'
  before=$(visible)
  # Now and then a menu asked for right after the search window closed is not seen mapped; Escape
  # ends whatever it is and it is asked for again.
  for attempt in 1 2 3; do
    "$hanapot" --popup
    wait_for 30 "the menu showing (attempt $attempt)" eval '[ "$(visible)" != "$before" ]' && break
    [ "$attempt" -lt 3 ] || exit 1
    xdotool key Escape
  done
  xdotool key Escape
  wait_for 100 "the menu closing" eval '[ "$(visible)" = "$before" ]'
  exit 0
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-7}

if [ -z "${HANAPOT_SCALE_SESSION:-}" ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target hanapot bench_trayprobe bench_makecollection >/dev/null
  fi
  HANAPOT_SCALE_SESSION=1 exec "$here/scripts/xsession.sh" "$0" "$build" "$runs"
fi

. "$here/bench/trayruns.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

# Two portable installations that start in the tray, and a home for each kept from one start to
# the next as a user's is.
for p in starter big; do
  mkdir -p "$work/$p" "$work/home-$p/run"
  chmod 700 "$work/home-$p/run"
  cp "$build/hanapot" "$work/$p/"
  printf '[Window]\r\nMinimize=1\r\n' >"$work/$p/hanapot.ini"
done
cp -r "$here/data/Data" "$here/data/GenreList.ini" "$work/starter/"
dataBytes=$("$build/bench/bench_makecollection" "$work/big")
starterBytes=$(($(find "$work/starter/Data" -type f -printf '%s\n' | awk '{s += $1} END {print s}') +
  $(stat -c %s "$work/starter/GenreList.ini")))

run() { # name
  local home=$work/home-$1
  env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$build/bench/bench_trayprobe" --settle 3 --then "'$script' --use '$work/$1/hanapot'" -- \
    "$work/$1/hanapot"
}

programs=(starter big)
start_in_turn "$runs" "${programs[@]}"
for p in "${programs[@]}"; do
  if [ -n "${samples[$p/used_failed]:-}" ]; then
    echo "$p: the use of the running copy failed, see:" >&2
    cat "$work/$p.log" >&2
  fi
done
if late=$(cat "$work/starter.log" "$work/big.log" | grep -c 'menu showing (attempt'); then
  echo "the menu was not seen and asked for again $late time(s)"
fi

mib() { calc "$1 / 1024"; }
declare -A mStart mRss mPss mUsedRss mUsedPss
echo
printf 'data: big %.2f MiB (%s bytes), starter %.3f MiB\n' "$(calc "$dataBytes / 1048576")" \
  "$dataBytes" "$(calc "$starterBytes / 1048576")"
printf '%-8s %12s %10s %10s %14s %14s   %s\n' data "start-up ms" "RSS MiB" "PSS MiB" \
  "used RSS MiB" "used PSS MiB" "start-up of each run (ms)"
for p in "${programs[@]}"; do
  mStart[$p]=$(median <<<"${samples[$p/startup_ms]}")
  mRss[$p]=$(median <<<"${samples[$p/rss_kib]}")
  mPss[$p]=$(median <<<"${samples[$p/pss_kib]}")
  mUsedRss[$p]=$(median <<<"${samples[$p/used_rss_kib]:-}")
  mUsedPss[$p]=$(median <<<"${samples[$p/used_pss_kib]:-}")
  printf '%-8s %12s %10.1f %10.1f %14.1f %14.1f   %s\n' "$p" "${mStart[$p]}" \
    "$(mib "${mRss[$p]}")" "$(mib "${mPss[$p]}")" "$(mib "${mUsedRss[$p]}")" \
    "$(mib "${mUsedPss[$p]}")" "${samples[$p/startup_ms]}"
done

echo
dataMiB=$(calc "$dataBytes / 1048576")
rssAbove=$(mib "(${mRss[big]} - ${mRss[starter]})")
pssAbove=$(mib "(${mPss[big]} - ${mPss[starter]})")
usedAbove=$(mib "(${mUsedRss[big]} - ${mUsedRss[starter]})")
rssRatio=$(calc "$rssAbove / $dataMiB")
startRatio=$(calc "${mStart[big]} / ${mStart[starter]}")
printf 'RSS big - starter  %+6.1f MiB = %4.2f x the data   target <= 3.00   %s\n' "$rssAbove" \
  "$rssRatio" "$(verdict "$rssRatio <= 3")"
printf 'PSS big - starter  %+6.1f MiB = %4.2f x the data\n' "$pssAbove" "$(calc "$pssAbove / $dataMiB")"
printf 'start-up big/starter %5.2f                  target <= 1.50   %s\n' "$startRatio" \
  "$(verdict "$startRatio <= 1.5")"
printf 'used RSS big - starter %+6.1f MiB = %4.2f x the data (no target)\n' "$usedAbove" \
  "$(calc "$usedAbove / $dataMiB")"
