#!/usr/bin/env bash
# How long the test command takes, by phase (a benchmark: it never fails on a time).
#   tools/bench-test.sh [--cores LIST] [--in DIR] [--keep]
# Clones the committed HEAD into a scratch directory (or DIR, which must not exist), runs
# `CI=true tools/test.sh` there from nothing, as a new clone runs it, and prints the test
# command's phases with their times, its count of tests passed and failed, and the total wall
# time. --cores runs it on those processors alone (taskset -c LIST, e.g. 0,1 for two); --keep
# leaves the clone in place. Non-zero only when the test command itself failed.
set -euo pipefail
cd "$(dirname "$0")/.."
cores= dir= keep=
while [ $# -gt 0 ]; do
    case $1 in
    --cores) cores=${2:?--cores needs a list}; shift 2 ;;
    --in) dir=${2:?--in needs a directory}; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "bench-test.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$dir" ]; then
    dir=$(mktemp -d)/velkari
fi
[ ! -e "$dir" ] || { echo "bench-test.sh: $dir exists" >&2; exit 2; }
[ -n "$keep" ] || trap 'rm -rf "$dir"' EXIT
git clone -q --no-hardlinks . "$dir"
runner=()
[ -z "$cores" ] || runner=(taskset -c "$cores")
log=$dir.log
echo "Test command in a new clone at $(git rev-parse --short HEAD)," \
    "processors: ${cores:-all $(nproc)}"
status=0
from=$(date +%s.%N)
(cd "$dir" && CI=true "${runner[@]}" tools/test.sh) >"$log" 2>&1 || status=$?
to=$(date +%s.%N)
sed -n '/^Phases (seconds/,/^  total /p' "$log"
tail -n 1 "$log"
awk -v f="$from" -v t="$to" 'BEGIN { printf "Wall time: %.1f s\n", t - f }'
echo "Its output: $log"
[ "$status" -eq 0 ] || echo "The test command FAILED (status $status)"
exit "$status"
