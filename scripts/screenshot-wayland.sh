#!/usr/bin/env bash
# Takes the README's picture of Hanapot on Wayland (docs/wayland-palette.png): the program as a
# Wayland client in a headless sway, with the starter data, its hot-key menu opened by
# `hanapot --popup` beside a text box, with grim. Run it inside the session:
#   scripts/waylandsession.sh scripts/screenshot-wayland.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
run=${HANAPOT_WAYLANDSESSION_RUN:?run this inside scripts/waylandsession.sh}
"$here/scripts/deps.sh" shots

# A portable copy the session's user may write to.
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
cp "$build/hanapot" "$dir/"
cp -r "$here/data/Data" "$here/data/GenreList.ini" "$dir/"
chmod -R a+rwX "$dir"

window_with() { "$run" swaymsg -t get_tree | grep -q "\"name\": \"$1\""; }
wait_for() {
  for ((n = 0; n < 100; n++)); do
    window_with "$1" && return 0
    sleep 0.1
  done
  echo "screenshot-wayland: no window $1" >&2
  return 1
}

( exec "$run" QT_QPA_PLATFORM=wayland "$dir/hanapot" >/dev/null 2>&1 ) &
pids+=($!)
wait_for Hanapot
( exec "$run" QT_QPA_PLATFORM=wayland "$build/tests/e2e/e2e_probe_client" --window 'テキストボックス' ) &
pids+=($!)
wait_for 'テキストボックス'
"$run" "$dir/hanapot" --popup
wait_for 'Hanapot ポップアップメニュー'
"$run" grim -t png "$dir/shot.png"
convert "$dir/shot.png" -resize 1024x "$here/docs/wayland-palette.png"
echo "wrote docs/wayland-palette.png"
