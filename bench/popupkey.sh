#!/usr/bin/env bash
# The hot-key menu timed from outside, beside a bare Qt program's, in one X session (Xvfb,
# openbox, trayer):
#   - Hanapot: a temporary portable copy, resident in the tray, with a generated data folder;
#   - the floor: bench_popupfloor, a bare Qt tray program that grabs the same key and builds the
#     same QMenu from the same data, kept in memory, at each press.
# bench_popupprobe presses Shift+Ctrl+B through XTest and times until the menu's window is mapped
# (the figure compared) and exposed (where the probe saw it), seen from its own X connection;
# Escape closes the menu. Two data folders:
#   - 20 genres of 200 kaomoji and 5 AA genres of 50 titles (target: ≤ 1.2 × the floor);
#   - one genre of 100,000 kaomoji (target: ≤ 3 × the floor).
# Each program is started ROUNDS times (3 unless told) in turn, and each start presses the key
# PRESSES times (7) after one uncounted press.
#
#   bench/popupkey.sh [build-dir] [rounds] [presses] [hanapot-binary]
#
# The last argument times another build of Hanapot (a "before") against the same floor.
# Timings taken while other work loads the machine say little: the load is printed with them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
rounds=${2:-3}
presses=${3:-7}
binary=${4:-$build/hanapot}

if [ -z "${HANAPOT_POPUPKEY_SESSION:-}" ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" --target hanapot bench_popupfloor bench_popupprobe >/dev/null
  fi
  HANAPOT_POPUPKEY_SESSION=1 exec "$here/scripts/xsession.sh" "$0" "$build" "$rounds" "$presses" "$binary"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
floor=$build/bench/bench_popupfloor
probe=("$build/bench/bench_popupprobe" --runs "$presses" --warmup 1 --)
cases=(wide big)
declare -A sizes=([wide]="20 200 5 50" [big]="1 100000 0 0")
declare -A target=([wide]=1.2 [big]=3)

for c in "${cases[@]}"; do
  # A portable copy that starts in the tray.
  mkdir -p "$work/$c/run"
  chmod 700 "$work/$c/run"
  cp "$binary" "$work/$c/hanapot"
  # shellcheck disable=SC2086
  "$floor" --write "$work/$c" ${sizes[$c]}
  printf '[Window]\r\nMinimize=1\r\n' >"$work/$c/hanapot.ini"
done

run() { # case, program
  local home=$work/$1
  local env=(env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache")
  case $2 in
  hanapot) "${env[@]}" "${probe[@]}" "$work/$1/hanapot" ;;
  # shellcheck disable=SC2086
  floor) "${env[@]}" "${probe[@]}" "$floor" ${sizes[$1]} ;;
  esac
}

declare -A mapped exposed
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
  for c in "${cases[@]}"; do
    for p in hanapot floor; do
      line=$(run "$c" "$p" 2>>"$work/$p.log") || { echo "$p ($c) failed:" >&2; cat "$work/$p.log" >&2; exit 1; }
      for field in $line; do
        case $field in
        map_ms=*) mapped[$c/$p]+="${field#*=}," ;;
        expose_ms=*) exposed[$c/$p]+="${field#*=}," ;;
        esac
      done
    done
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

calc() { awk "BEGIN {print $1}"; }
median() { tr ',' '\n' | grep . | grep -v '^-' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
verdict() { awk "BEGIN {exit !($1)}" && echo met || echo MISSED; }
echo
printf '%-6s %-8s %8s %10s   %s\n' case program "map ms" "expose ms" "map of each press (ms)"
for c in "${cases[@]}"; do
  for p in hanapot floor; do
    printf '%-6s %-8s %8.2f %10.2f   %s\n' "$c" "$p" "$(median <<<"${mapped[$c/$p]}")" \
      "$(median <<<"${exposed[$c/$p]}")" "${mapped[$c/$p]//,/ }"
  done
done
echo
for c in "${cases[@]}"; do
  ratio=$(calc "$(median <<<"${mapped[$c/hanapot]}") / $(median <<<"${mapped[$c/floor]}")")
  printf '%-6s (%s) Hanapot/floor %5.2f   target <= %s   %s\n' "$c" "${sizes[$c]}" "$ratio" \
    "${target[$c]}" "$(verdict "$ratio <= ${target[$c]}")"
done
