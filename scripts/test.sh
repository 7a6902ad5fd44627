#!/usr/bin/env bash
# Set up the machine, build everything and run every test. Tests run with HOME
# at a fresh temporary folder, never the real one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KESTREL_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

test_home=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-test-home.XXXXXX")
trap 'rm -rf "$test_home"' EXIT
cd "$build"
HOME="$test_home" ctest --output-on-failure --parallel "${KESTREL_JOBS:-$(nproc)}" "$@"
