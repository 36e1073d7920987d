#!/usr/bin/env bash
# Takes the pictures of the main window's tabs shown in the README (docs/tab-*.png), with the
# starter data and a short history. Needs ImageMagick's `import`. Run it in an X session:
#   scripts/xsession.sh scripts/screenshots.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
command -v import >/dev/null || { echo "ImageMagick's import is needed" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/hanapot" "$dir/"
cp -r "$here/data/Data" "$here/data/GenreList.ini" "$dir/"
printf '[Window]\r\nLeft=40\r\nTop=60\r\nHeight=340\r\n[Other]\r\nTabIndex=0\r\n' >"$dir/hanapot.ini"
printf '(*^_^*)\r\n(^_^)/\r\n(=^\x81\x45\x83\xd6\x81\x45^=)\r\n' >"$dir/Data/Other/お気に入り.txt"
printf '(^_^)v\r\n(T_T)\r\n(*^_^*)\r\n' >"$dir/Data/Other/履歴.txt"
mkdir -m 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run" HOME="$dir"
"$dir/hanapot" &
pid=$!
for ((n = 0; n < 100; n++)); do
  window=$(xdotool search --pid "$pid" --onlyvisible --name '^Hanapot$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && [ "$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
xdotool windowactivate "$window"
sleep 0.5
mkdir -p "$here/docs"
for tab in favorites kaomoji aa history; do
  import -window "$window" -frame "$here/docs/tab-$tab.png"
  xdotool key ctrl+Tab
  sleep 0.4
done
"$dir/hanapot" --quit || kill "$pid"
wait "$pid" 2>/dev/null || true
echo "pictures in docs/"
