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

# The thread tests once more under ThreadSanitizer, in a build of their own
# (JUCE compiled with the sanitizer too, or it would miss races inside the
# framework): the slot operations, and the editor opened and closed with audio
# and automation running (under its own Xvfb, through CTest). The suppressions
# name only functions of JUCE, each with the reason it is harmless.
tsan_build="${KESTREL_TSAN_BUILD_DIR:-$root/build-tsan}"
KESTREL_BUILD_DIR="$tsan_build" KESTREL_CMAKE_ARGS="-DKESTREL_SANITIZER=thread -DKESTREL_BUILD_BENCH=OFF" \
    "$root/scripts/build.sh" --target slot_thread_tests editor_thread_display_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/support/tsan-suppressions.txt"
HOME="$test_home" "$tsan_build/tests/slot_thread_tests"
(cd "$tsan_build" && HOME="$test_home" ctest --output-on-failure -R '^editor_thread_display_tests$')
unset TSAN_OPTIONS

# The interface's tests once more under AddressSanitizer (with its leak check),
# in a build of their own: windows, fades, call-outs and typed entries closed or
# deleted half-way are where a use after free would hide.
asan_build="${KESTREL_ASAN_BUILD_DIR:-$root/build-asan}"
KESTREL_BUILD_DIR="$asan_build" KESTREL_CMAKE_ARGS="-DKESTREL_SANITIZER=address -DKESTREL_BUILD_BENCH=OFF" \
    "$root/scripts/build.sh" --target kestrel_interface_tests
cd "$asan_build"
HOME="$test_home" ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" \
    ctest --output-on-failure --parallel "${KESTREL_JOBS:-$(nproc)}" -L interface
