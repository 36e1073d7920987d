#!/usr/bin/env bash
# Installs the Debian packages that Hanapot needs, when they are missing.
#   scripts/deps.sh build   what building and running the program needs
#   scripts/deps.sh test    that, plus the X server, window manager, tray host and tools of the tests,
#                           and the headless sway the Wayland tests run in
#   scripts/deps.sh shots   that, plus what scripts/screenshots.sh takes the README's pictures with
#   scripts/deps.sh package that, plus what scripts/package.sh builds and checks the Debian package with
#   scripts/deps.sh bench   the test set, plus the program bench/compare.sh measures Hanapot against
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
  libxcb1-dev libxcb-xtest0-dev libxcb-keysyms1-dev libx11-xcb-dev
  libwayland-dev wayland-protocols libxkbcommon-dev qt6-wayland
  libbenchmark-dev
  fonts-ipafont-gothic fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
)
test_pkgs=(xvfb xauth openbox trayer xdotool x11-utils x11-xserver-utils xterm
  desktop-file-utils libglib2.0-bin
  sway foot wl-clipboard
  dbus)
shot_pkgs=(imagemagick qt6ct grim)
package_pkgs=(dpkg-dev file lintian appstream desktop-file-utils)
bench_pkgs=(copyq perl)

wanted=("${build_pkgs[@]}")
case "${1:-build}" in
test) wanted+=("${test_pkgs[@]}") ;;
package) wanted+=("${package_pkgs[@]}") ;;
shots) wanted+=("${test_pkgs[@]}" "${shot_pkgs[@]}") ;;
bench) wanted+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
