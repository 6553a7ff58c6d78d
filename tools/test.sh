#!/usr/bin/env bash
# Builds both trees (host and windows) and runs every test; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)

cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"
# A short fuzz run of detection, reads and writes (tools/fuzz-long.sh runs the long one).
tools/fuzz.sh -max_total_time=20

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# The 64-bit package, tested in the same Wine prefix after the 32-bit one.
cmake --preset windows64 >/dev/null
cmake --build --preset windows64 -j "$jobs"
prefix=$PWD/build/windows/wineprefix
stop_wine() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
run_windows_tests() {
    tools/wine-prefix.sh "$prefix"
    # A test of the real desktop that fails is run once more: under load Wine and the X
    # server can drop or delay an input event, which is no fault of the program.
    ctest --preset windows --repeat until-pass:2
    # A fresh wineserver, so that nothing volatile of the first run is left.
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    tools/wine-prefix.sh "$prefix"
    ctest --preset windows64 --repeat until-pass:2
}
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    run_windows_tests
else
    export -f run_windows_tests
    export prefix
    tools/with-display.sh bash -c run_windows_tests
fi
