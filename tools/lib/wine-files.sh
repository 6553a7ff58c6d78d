#!/usr/bin/env bash
# Runs the Wine tests' program once for each test file named, one after another, in the prefix
# and on the display that tools/lib/wine-test.sh set: wine-files.sh PROGRAM FILE...
# Each file's tests run in a process of their own; a file that fails does not stop the rest,
# and the status is non-zero when any failed.
set -uo pipefail
program=${1:?usage: wine-files.sh PROGRAM FILE...}
shift
failed=()
for file in "$@"; do
    echo "==== $file"
    wine "$program" --tests-of="$file" || failed+=("$file")
done
[ ${#failed[@]} -eq 0 ] || { echo "==== failed: ${failed[*]}"; exit 1; }
