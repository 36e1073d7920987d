#!/usr/bin/env bash
# Builds Hanapot and runs every test tier: logic, widgets (offscreen), end to end (the real
# program under Xvfb with a window manager and a tray host, the Debian package installed into a
# scratch root, and as a Wayland client in a headless sway), then the whole suite again built
# with AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are errors. The Debian package is
# built first and has to pass lintian, desktop-file-validate and appstreamcli.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HANAPOT_BUILD_DIR:-$here/build}
asan_build=${HANAPOT_ASAN_BUILD_DIR:-$here/build-asan}
jobs=${HANAPOT_JOBS:-$(nproc)}

"$here/scripts/deps.sh" test

# A compiler cache (outside the checkout) makes a rebuild of an unchanged tree take seconds.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so that another clone of the same tree hits the cache too.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

run_suite() { # build dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" -G Ninja -DHANAPOT_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Each tier gets a clean, private environment: no desktop bus, no user settings.
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L 'logic|widget'
  # A label is a pattern to ctest: -L e2e alone would take the e2e-wayland tests too.
  if ctest --test-dir "$dir" -N -L '^e2e$' | grep -q 'Total Tests: [1-9]'; then
    "$here/scripts/xsession.sh" ctest --test-dir "$dir" --output-on-failure -L '^e2e$'
  fi
  # The Wayland tier in a headless sway, run as an unprivileged user (sway refuses root).
  if ctest --test-dir "$dir" -N -L 'e2e-wayland' | grep -q 'Total Tests: [1-9]'; then
    "$here/scripts/waylandsession.sh" ctest --test-dir "$dir" --output-on-failure -L 'e2e-wayland'
  fi
}

echo "== The Debian package (Release build, Debian's build flags) =="
package_dir=${HANAPOT_PACKAGE_BUILD_DIR:-$here/build-package}
HANAPOT_PACKAGE_BUILD_DIR=$package_dir "$here/scripts/package.sh" --check --out "$package_dir/out"
debs=("$package_dir"/out/hanapot_*.deb)

echo "== Build and tests (warnings are errors) =="
# The end-to-end tier installs the package and starts the installed program.
HANAPOT_PACKAGE_DEB=${debs[0]} run_suite "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== Build and tests with AddressSanitizer + UndefinedBehaviorSanitizer =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests that run the program as another user (nobody) need the suppressions where that user
# can read them, also when the checkout lies in a private folder.
lsan_supp=$(mktemp "${TMPDIR:-/tmp}/hanapot-lsan.XXXXXX")
trap 'rm -f "$lsan_supp"' EXIT
cp "$here/scripts/lsan.supp" "$lsan_supp"
chmod 0644 "$lsan_supp"
export LSAN_OPTIONS=suppressions=$lsan_supp
run_suite "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DHANAPOT_SANITIZE=ON -DHANAPOT_BUILD_BENCH=OFF

echo "All test tiers passed."
