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
# Every test runs once; one that drives the desktop with X input and fails runs once more
# (tools/run-ctest.sh), and is named at the end when it passed then.
retried=build/retried-tests.txt
rm -f "$retried"
run_windows_tests() {
    local status=0
    tools/wine-prefix.sh "$prefix"
    tools/run-ctest.sh windows "$retried" || status=1
    # A fresh wineserver, so that nothing volatile of the first run is left.
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    tools/wine-prefix.sh "$prefix"
    tools/run-ctest.sh windows64 "$retried" || status=1
    return $status
}
report_retried() {
    if [ -s "$retried" ]; then
        echo "Passed only on their second run:"
        sed 's/^/  /' "$retried"
    else
        echo "No test needed a second run."
    fi
}
status=0
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    run_windows_tests || status=$?
else
    export -f run_windows_tests
    export prefix retried
    tools/with-display.sh bash -c run_windows_tests || status=$?
fi
report_retried
exit $status
