#!/usr/bin/env bash
# Configures and builds everything (plug-in, tools, tests, benchmark) into build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KESTREL_BUILD_DIR:-$root/build}"
jobs="${KESTREL_JOBS:-$(nproc)}"

export CCACHE_BASEDIR="$root"
# shellcheck disable=SC2086 # KESTREL_CMAKE_ARGS holds several words on purpose
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release ${KESTREL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$jobs" "$@"
