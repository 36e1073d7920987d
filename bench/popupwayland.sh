#!/usr/bin/env bash
# The popup palette on Wayland timed from outside, in a private headless sway
# (scripts/waylandsession.sh): the resident Hanapot (a temporary portable copy with 20 genres of
# 200 kaomoji and 5 AA genres of 50 titles) is sent `hanapot --popup`, as the compositor runs it
# at the user's key, and the time runs from that command's start until sway reports the
# palette's window new with its title, and until it has the focus (the window events of
# `swaymsg -t subscribe`, stamped by perl as they arrive). Focusing the main window closes the
# palette before the next run. The first run is not counted.
#
#   bench/popupwayland.sh [build-dir] [runs] [hanapot-binary]
#
# The command goes through the session's launcher (it runs programs as the session's user), which
# adds its own start to every figure; "command ended" is when `hanapot --popup` (with the
# launcher) returned, its answer received. The load is printed with the figures.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
binary=${3:-$build/hanapot}

if [ -z "${HANAPOT_POPUPWAYLAND_SESSION:-}" ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target hanapot bench_popupfloor >/dev/null
  fi
  HANAPOT_POPUPWAYLAND_SESSION=1 exec "$here/scripts/waylandsession.sh" "$0" "$build" "$runs" "$binary"
fi

run=$HANAPOT_WAYLANDSESSION_RUN
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The session's user runs the program and writes its settings there.
chmod 755 "$work"
mkdir "$work/hanapot"
cp "$binary" "$work/hanapot/hanapot"
"$build/bench/bench_popupfloor" --write "$work/hanapot" 20 200 5 50
chmod -R a+rwX "$work/hanapot"

events=$work/events
: >"$events"
# Stamped by a reader that takes each event as a whole: bash's `read` takes a pipe a byte at a time
# and would stamp an event of 1.5 kB some 3 ms after it came.
"$run" swaymsg -r -m -t subscribe '["window"]' |
  perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.6f %s", time, $_' >>"$events" &
pids+=($!)

palette='"name": *"Hanapot ポップアップメニュー"'
# The first line from `from` on that matches both patterns: its time stamp.
stamp() { # from, pattern, pattern
  tail -n +"$1" "$events" | grep -E "$2" | grep -E "$3" | head -n1 | cut -d' ' -f1
}
waitFor() { # from, pattern, pattern: the time stamp, within 10 s
  local at
  for ((n = 0; n < 1000; n++)); do
    at=$(stamp "$@")
    [ -n "$at" ] && { echo "$at"; return 0; }
    sleep 0.01
  done
  return 1
}

QT_QPA_PLATFORM=wayland "$run" "$work/hanapot/hanapot" >"$work/hanapot.log" 2>&1 &
pids+=($!)
# Without a tray to dock in, the program shows its main window, and answers commands from then on.
waitFor 1 '"change": *"focus"' '"name": *"Hanapot"' >/dev/null || { echo "Hanapot did not start" >&2; cat "$work/hanapot.log" >&2; exit 1; }
sleep 2

shown=() focused=() client=()
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i <= runs; i++)); do
  from=$(($(wc -l <"$events") + 1))
  start=$EPOCHREALTIME
  QT_QPA_PLATFORM=wayland "$run" "$work/hanapot/hanapot" --popup
  returned=$EPOCHREALTIME
  # The events are stamped as they come whenever they are looked for: looking (a few processes
  # each time) while the palette opens would take the processor from the program measured.
  sleep 0.2
  new=$(waitFor "$from" '"change": *"(new|title)"' "$palette") || { echo "no palette; window events:" >&2; cut -c1-300 "$events" >&2; cat "$work/hanapot.log" >&2; exit 1; }
  focus=$(waitFor "$from" '"change": *"focus"' "$palette") || { echo "palette without focus" >&2; exit 1; }
  if ((i > 0)); then
    shown+=("$(awk "BEGIN {printf \"%.1f\", ($new - $start) * 1000}")")
    focused+=("$(awk "BEGIN {printf \"%.1f\", ($focus - $start) * 1000}")")
    client+=("$(awk "BEGIN {printf \"%.1f\", ($returned - $start) * 1000}")")
  fi
  from=$(($(wc -l <"$events") + 1))
  "$run" swaymsg '[title="^Hanapot$"] focus' >/dev/null
  waitFor "$from" '"change": *"close"' "$palette" >/dev/null || { echo "the palette did not close" >&2; exit 1; }
  sleep 0.3
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo
printf 'command ended   median %6s ms   each run: %s\n' "$(median "${client[@]}")" "${client[*]}"
printf 'palette new     median %6s ms   each run: %s\n' "$(median "${shown[@]}")" "${shown[*]}"
printf 'palette focused median %6s ms   each run: %s\n' "$(median "${focused[@]}")" "${focused[*]}"
m=$(median "${focused[@]}")
awk "BEGIN {exit !($m <= 50)}" && v=met || v=MISSED
printf 'target: focused <= 50 ms   %s\n' "$v"
