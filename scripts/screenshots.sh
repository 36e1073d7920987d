#!/usr/bin/env bash
# Takes the pictures shown in the README, with the starter data and a short history: the main
# window's tabs (docs/tab-*.png), and the AA add and preview windows with a starter picture
# (docs/aa-add.png, docs/aa-preview.png), and the hot-key menu opened from the mini window with a
# genre's submenu (docs/popup-menu.png) and with an AA genre's submenu, whose highlighted title's
# picture stands beside it (docs/aa-hover-preview.png), the four pages of the options dialog
# (docs/options-*.png), its genre picker (docs/genre-picker.png) and the kaomoji genre editor
# (docs/genre-editor.png), the search in the main window (docs/search.png) and in its own window
# (docs/search-window.png), and the table of paste keys (docs/paste-keys.png), with ImageMagick's
# `import`; last the main window under a dark theme (docs/main-dark.png).
# Run it in an X session:
#   scripts/xsession.sh scripts/screenshots.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
"$here/scripts/deps.sh" shots

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/hanapot" "$dir/"
cp -r "$here/data/Data" "$here/data/GenreList.ini" "$dir/"
printf '[Window]\r\nLeft=40\r\nTop=60\r\nHeight=340\r\n[MiniWindow]\r\nVisible=1\r\nTop=460\r\nLeft=40\r\n[Other]\r\nTabIndex=0\r\n' >"$dir/hanapot.ini"
printf '(*^_^*)\r\n(^_^)/\r\n(=^\x81\x45\x83\xd6\x81\x45^=)\r\n' >"$dir/Data/Other/お気に入り.txt"
printf '(^_^)v\r\n(T_T)\r\n(*^_^*)\r\n' >"$dir/Data/Other/履歴.txt"
mkdir -m 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run" HOME="$dir"
"$dir/hanapot" &
pid=$!
# The main window is the program's utility window named Hanapot (its tray icon has that name too).
main_window() {
  local w
  for w in $(xdotool search --pid "$pid" --onlyvisible --name '^Hanapot$' 2>/dev/null || true); do
    # xdotool's patterns do not take the mini window's Japanese title: the name is compared whole.
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Hanapot ] || continue
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_UTILITY; then
      echo "$w"
      return
    fi
  done
}
window=
for ((n = 0; n < 100; n++)); do
  window=$(main_window)
  [ -n "$window" ] && [ "$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | wc -l)" -ge 3 ] && break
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

# The search over the tabs: a genre's name finds that genre's kaomoji.
xdotool key ctrl+f
sleep 0.4
xdotool type --delay 50 '驚き'
sleep 0.6
import -window "$window" -frame "$here/docs/search.png"
xdotool key Escape
sleep 0.4

# The AA windows, opened from the AA tab's menu (the first picture is selected).
wait_window() { # title: compared whole, since xdotool's patterns do not take Japanese
  local n w
  for ((n = 0; n < 100; n++)); do
    for w in $(xdotool search --pid "$pid" --onlyvisible --name '' 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && { echo "$w"; return; }
    done
    sleep 0.1
  done
}
xdotool key ctrl+Tab ctrl+Tab
sleep 0.4
xdotool key Menu
sleep 0.4
xdotool key p
preview=$(wait_window 'アスキーアートプレビュー')
sleep 0.5
import -window "$preview" -frame "$here/docs/aa-preview.png"
xdotool key Escape
sleep 0.4
# Copy the picture, then register it from the clipboard under a new title.
xdotool key Menu
sleep 0.4
xdotool key c
sleep 0.4
xdotool key Menu
sleep 0.4
xdotool key v
add=$(wait_window 'アスキーアートの新規登録')
sleep 0.3
xdotool type --delay 20 'neko 2'
sleep 0.5
import -window "$add" -frame "$here/docs/aa-add.png"
xdotool key Escape
sleep 0.4

# The hot-key menu, opened by a right click on the mini window, with the first kaomoji genre's
# submenu open (after the five items and お気に入り).
xdotool mousemove 54 474 click 3
sleep 0.6
xdotool key Down Down Down Down Down Down Down Right
sleep 0.6
import -window root -crop 500x310+30+450 "$here/docs/popup-menu.png"
xdotool key Escape Escape
sleep 0.4

# The same menu with the AA genre's submenu open (after the two kaomoji genres): its first title
# is highlighted, and the picture stands beside the menu.
xdotool mousemove 54 474 click 3
sleep 0.6
xdotool key Down Down Down Down Down Down Down Down Down Right
sleep 0.8
import -window root -crop 640x350+30+450 "$here/docs/aa-hover-preview.png"
xdotool key Escape Escape
sleep 0.4

# The options dialog, opened from the tray icon's menu: the icon is the program's window that the
# tray host holds.
tray_icon() {
  local host w
  for host in $(xdotool search --class trayer 2>/dev/null || true); do
    for w in $(xdotool search --pid "$pid" 2>/dev/null || true); do
      xwininfo -tree -id "$host" 2>/dev/null | grep -qi "$(printf '0x%x ' "$w")" && { echo "$w"; return; }
    done
  done
}
tray_menu() { # the accelerator of the entry to choose
  local icon X Y WIDTH HEIGHT SCREEN WINDOW
  icon=$(tray_icon)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  sleep 0.6
  xdotool key "$1"
}
tray_menu s
options=$(wait_window 'オプション設定')
sleep 0.6
# The dialog opens with the focus on its page tabs: Right shows the next page.
for page in basic functions popup other; do
  import -window "$options" -frame "$here/docs/options-$page.png"
  xdotool key Right
  sleep 0.4
done
xdotool key Escape
sleep 0.4

# The genre picker, from the popup-menu page: the hot-key field, the item list, then the enabled
# buttons 登録, 全て削除, セパレータ and ジャンル登録 in the order of the Tab key.
tray_menu p
options=$(wait_window 'オプション設定')
sleep 0.6
xdotool key Tab Tab Tab Tab Tab Tab space
picker=$(wait_window 'ジャンル登録')
sleep 0.6
import -window "$picker" -frame "$here/docs/genre-picker.png"
xdotool key Escape
sleep 0.4
xdotool key Escape
sleep 0.4

# The kaomoji genre editor, from the button beside the kaomoji tab's genre box: one step back
# from the tab's list, which has the focus.
xdotool windowactivate "$window"
sleep 0.4
xdotool key ctrl+shift+Tab
sleep 0.4
xdotool key shift+Tab space
genres=$(wait_window 'ジャンル編集 [顔文字]')
sleep 0.6
import -window "$genres" -frame "$here/docs/genre-editor.png"
xdotool key Escape
sleep 0.4

# The table of paste keys, from the options dialog's paste group.
tray_menu s
options=$(wait_window 'オプション設定')
sleep 0.6
# It opens on the page it was closed on, the popup-menu page: two to the left is 基本.
xdotool key Left Left
sleep 0.4
xdotool key alt+k
keys=$(wait_window 'アプリケーションごとの貼り付けキー')
sleep 0.6
import -window "$keys" -frame "$here/docs/paste-keys.png"
xdotool key Escape
sleep 0.4
xdotool key Escape
sleep 0.4

# hanapot --search, at the pointer.
xdotool mousemove 300 200
"$dir/hanapot" --search
search=$(wait_window 'Hanapot 検索')
sleep 0.4
xdotool type --delay 50 '^_^'
sleep 0.6
import -window "$search" -frame "$here/docs/search-window.png"
xdotool key Escape
sleep 0.4
"$dir/hanapot" --quit || kill "$pid"
wait "$pid" 2>/dev/null || true

# The main window under a dark theme: qt6ct's "darker" colours with the Fusion style.
mkdir -p "$dir/.config/qt6ct"
printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
  >"$dir/.config/qt6ct/qt6ct.conf"
QT_QPA_PLATFORMTHEME=qt6ct "$dir/hanapot" --show &
pid=$!
window=
for ((n = 0; n < 100; n++)); do
  window=$(main_window)
  [ -n "$window" ] && break
  sleep 0.1
done
xdotool windowactivate "$window"
sleep 0.6
import -window "$window" -frame "$here/docs/main-dark.png"
"$dir/hanapot" --quit || kill "$pid"
wait "$pid" 2>/dev/null || true
echo "pictures in docs/"
