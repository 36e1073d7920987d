#!/usr/bin/env bash
# Whole-program start-up: time from exec until the tray icon is docked and the main window is
# mapped, and the peak resident memory (VmHWM) once it is up. Run it inside an X session:
#   scripts/xsession.sh bench/startup.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
runs=${2:-10}
[ -n "${DISPLAY:-}" ] || { echo "run me inside scripts/xsession.sh" >&2; exit 2; }

times=()
peaks=()
for ((i = 0; i < runs; i++)); do
  dir=$(mktemp -d)
  cp "$build/hanapot" "$dir/"
  cp -r "$here/data/Data" "$here/data/GenreList.ini" "$dir/"
  mkdir -m 700 "$dir/run"
  start=$(date +%s%N)
  XDG_RUNTIME_DIR="$dir/run" HOME="$dir" "$dir/hanapot" >/dev/null 2>&1 &
  pid=$!
  # Up means two viewable windows: the docked tray icon and the main window.
  for ((n = 0; n < 2000; n++)); do
    count=$( (xdotool search --pid "$pid" --onlyvisible 2>/dev/null || true) | wc -l)
    [ "$count" -ge 2 ] && break
    sleep 0.002
  done
  up=$(date +%s%N)
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  XDG_RUNTIME_DIR="$dir/run" HOME="$dir" "$dir/hanapot" --quit >/dev/null 2>&1 || kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$dir"
  times+=($(((up - start) / 1000000)))
  peaks+=("$peak")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "runs: $runs"
echo "start-up to tray icon and main window: median $(median "${times[@]}") ms (all: ${times[*]})"
echo "peak resident memory: median $(median "${peaks[@]}") KiB"
