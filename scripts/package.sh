#!/usr/bin/env bash
# Builds the Debian package hanapot_<version>_<arch>.deb from a Release build made with Debian's
# build flags (hardening included), and puts it into the checkout's folder.
#   scripts/package.sh            build the package
#   scripts/package.sh --check    build it and check it: lintian, desktop-file-validate,
#                                 appstreamcli, and no maintainer scripts or conffiles
#   --out DIR                     put the package into DIR instead
# Then: sudo apt-get install ./hanapot_*.deb
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HANAPOT_PACKAGE_BUILD_DIR:-$here/build-package}
jobs=${HANAPOT_JOBS:-$(nproc)}
out=$here
check=0
while [ $# -gt 0 ]; do
  case "$1" in
  --check) check=1 ;;
  --out) out=$2; shift ;;
  *) echo "usage: $0 [--check] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done

"$here/scripts/deps.sh" package

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
# Files and folders of the package get the usual modes (0644, 0755) whatever the caller's umask.
umask 022
cd "$here"
# Debian's hardening. The checkout's path is left out of the flags (no -ffile-prefix-map or
# -fdebug-prefix-map), so that the compiler cache serves every clone; the program is stripped and
# records no source path.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHANAPOT_WERROR=ON \
  -DHANAPOT_BUILD_TESTS=OFF -DHANAPOT_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/hanapot_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/hanapot_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single package" >&2; exit 1; }
mkdir -p "$out"
deb=$out/$(basename "${debs[0]}")
cp "${debs[0]}" "$deb"
echo "Package: $deb"

[ "$check" -eq 1 ] || exit 0

echo "== Checking the package =="
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
dpkg-deb -e "$deb" "$scratch/control"
# Nothing runs at install, upgrade or removal, and no file is the administrator's: removing or
# purging the package takes its files and nothing else (the users' data folders are theirs).
extra=$(cd "$scratch/control" && ls | grep -vx -e control -e md5sums || true)
if [ -n "$extra" ]; then
  echo "The package has more than control and md5sums: $extra" >&2
  exit 1
fi
desktop-file-validate "$scratch/root/usr/share/applications/hanapot.desktop"
appstreamcli validate --no-net --explain "$scratch"/root/usr/share/metainfo/*.metainfo.xml
LC_ALL=C.UTF-8 lintian --fail-on error,warning --display-info "$deb"
echo "The package passed lintian, desktop-file-validate and appstreamcli."
