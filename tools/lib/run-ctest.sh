#!/usr/bin/env bash
# Runs the tests of one ctest preset once: run-ctest.sh PRESET RETRIED_FILE [CTEST ARGS...]
# A test that fails is run a second time only when it carries the label "desktop" (it drives
# the real desktop with X input events, which Wine and the X server may drop or delay under
# load, no fault of the program); its name goes into RETRIED_FILE when it then passes. Every
# other test runs exactly once. Non-zero when a test failed once without that label, or
# twice with it.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=$1 retried_file=$2
shift 2
build=build/$preset
failed_log=$build/Testing/Temporary/LastTestsFailed.log

# The names of the tests in the log of the last run's failures ("NUMBER:NAME" lines).
failed_tests() { [ -f "$failed_log" ] && cut -d: -f2- "$failed_log" || true; }
# listed NAME ITEM...: NAME is one of the ITEMs.
listed() { printf '%s\n' "${@:2}" | grep -qxF "$1"; }

rm -f "$failed_log"
status=0
ctest --preset "$preset" "$@" || status=$?
[ "$status" -eq 0 ] && exit 0
mapfile -t failed < <(failed_tests)
# ctest failed without a failing test (a bad preset, a test that could not be started).
[ ${#failed[@]} -gt 0 ] || exit "$status"

mapfile -t desktop < <(ctest --preset "$preset" -N -L '^desktop$' |
    sed -n 's/^ *Test *#[0-9]*: //p')
again=() once=()
for name in "${failed[@]}"; do
    if listed "$name" "${desktop[@]}"; then
        again+=("$name")
    else
        once+=("$name")
    fi
done
for name in "${once[@]}"; do
    echo "$preset: $name failed (it is run once)"
done
[ ${#again[@]} -gt 0 ] || exit 1

echo "$preset: running once more, as they drive the desktop with X input: ${again[*]}"
pattern=$(printf '%s\n' "${again[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|')
rm -f "$failed_log"
status=0
ctest --preset "$preset" "$@" -R "^($pattern)\$" || status=$?
mapfile -t failed_again < <(failed_tests)
# A second run that failed without naming a test counts as a second failure of them all.
[ "$status" -eq 0 ] || [ ${#failed_again[@]} -gt 0 ] || failed_again=("${again[@]}")
for name in "${again[@]}"; do
    if listed "$name" "${failed_again[@]}"; then
        echo "$preset: $name failed twice"
    else
        echo "$preset: $name" >>"$retried_file"
    fi
done
[ ${#once[@]} -eq 0 ] && [ ${#failed_again[@]} -eq 0 ]
