#!/usr/bin/env bash
# Builds Hanapot and starts it from the build tree, a portable installation with the starter
# data (build/Data and build/GenreList.ini, made at the first build and kept afterwards).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HANAPOT_BUILD_DIR:-$here/build}

"$here/scripts/deps.sh" build
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hanapot
exec "$build/hanapot" "$@"
