#!/usr/bin/env bash
# The long fuzz run: ten million executions by default (give another -runs=N or
# -max_total_time=S to change it). Prints libFuzzer's final statistics and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=-runs=10000000
for option in "$@"; do
    case $option in -runs=* | -max_total_time=*) runs= ;; esac
done
exec tools/fuzz.sh $runs "$@"
