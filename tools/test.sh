#!/usr/bin/env bash
# Builds every tree (host, fuzz, windows, windows64) and runs every test; non-zero on any
# failure. What does not depend on each other runs side by side: the Wine template prefix
# beside the builds (on few processors the other trees at a lower priority than the 32-bit one),
# each tree's tests as soon as its build is done (the short fuzz run beside the Wine tests).
# Each phase writes its output to build/test-logs/PHASE.log and says when it ends; the log of a
# phase that failed is shown at the end, then each phase's times and the tests run and failed
# in each tree, the last line "N passed, N failed".
#
# Every test runs once; one that drives the desktop with X input and fails runs once more
# (tools/lib/run-ctest.sh), and the output ends with the tests that passed only then.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
# The Wine tests wait far more than they compute (on Wine's processes, on the windows and
# pictures they poll for), so each tree runs several at a time on every processor; bounded,
# as each holds an X server, a wineserver and Wine's services in memory. On a few processors
# the other trees' builds run beside them and fill their waits: two a processor there, as
# more only take turns with the builds.
if [ "$jobs" -ge 8 ]; then
    wine_jobs=$((jobs * 4 < 16 ? jobs * 4 : 16))
else
    wine_jobs=$((jobs * 2))
fi
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
retried=$logs/retried-tests.txt
phases=$logs/phases.txt
: >"$retried"
: >"$phases"
started=$(date +%s.%N)

# phase NAME COMMAND...: runs COMMAND with its output in the phase's log, notes its times in
# seconds from the start, and says when it has ended.
since_start() { awk -v s="$started" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - s }'; }
phase() {
    local name=$1 from status=0
    shift
    from=$(since_start)
    "$@" >"$logs/$name.log" 2>&1 </dev/null || status=$?
    local to
    to=$(since_start)
    echo "$name $from $to $status" >>"$phases"
    printf '%7s s  %-16s %s\n' "$to" "$name" "$([ "$status" -eq 0 ] && echo done || echo FAILED)"
    return "$status"
}
build() { # PRESET
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}
# A short fuzz run of detection, reads and writes (tools/fuzz-long.sh runs the long one).
fuzz_run() { tools/fuzz.sh -max_total_time=20; }

pids=()
# The Wine template prefix every Wine test's own prefix is copied from, made while the trees
# build (the first test would make it otherwise). Both trees' tests share it.
(phase wine-template tools/lib/with-display.sh \
    tools/lib/wine-prefix.sh --template build/windows/wine-template) &
pids+=($!)
# Each tree's tests as soon as its build is done; the short fuzz run beside what follows it.
wine_tests() { phase "$1-tests" tools/lib/run-ctest.sh "$1" "$retried" -j "$wine_jobs"; }
windows_chain() { phase windows-build build windows && wine_tests windows; }
windows64_chain() { phase windows64-build build windows64 && wine_tests windows64; }
host_chain() { phase host-build build host && phase host-tests ctest --preset host -j "$jobs"; }
fuzz_chain() { phase fuzz-build build fuzz && phase fuzz-run fuzz_run; }
# Every tree at once. On a few processors, builds side by side only share them: the 32-bit
# tree, whose Wine tests take longest, is built and tested at the usual priority, the others
# at a lower one, on what it leaves idle (its last sources compile one at a time, its Wine
# tests wait far more than they compute).
for chain in windows_chain host_chain fuzz_chain windows64_chain; do
    (
        if [ "$jobs" -lt 8 ] && [ "$chain" != windows_chain ]; then
            renice -n 10 -p "$BASHPID" >/dev/null
        fi
        "$chain"
    ) &
    pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

# The log of each phase that failed, in the order they started.
sort -k2,2n "$phases" >"$phases.sorted"
while read -r name _ _ result; do
    [ "$result" -eq 0 ] && continue
    printf '\n==== %s FAILED: its log, %s ====\n' "$name" "$logs/$name.log"
    cat "$logs/$name.log"
done <"$phases.sorted"

echo
echo "Phases (seconds from the start; logs in $logs):"
printf "  %-16s %7s %7s %7s\n" phase start end seconds
while read -r name from to result; do
    awk -v n="$name" -v f="$from" -v t="$to" -v r="$result" 'BEGIN {
        printf "  %-16s %7.1f %7.1f %7.1f  %s\n", n, f, t, t - f, r == 0 ? "done" : "FAILED" }'
done <"$phases.sorted"
echo "  total $(since_start) s on $jobs processors"
if [ -s "$retried" ]; then
    echo "Passed only on their second run:"
    sed 's/^/  /' "$retried"
else
    echo "No test needed a second run."
fi

# The tests of each tree, from ctest's summary of its run (a test that passed on its second run
# counts as passed), and the fuzz run as one; a tree whose tests did not run, or ended in a
# failure that ctest did not count, counts as one failed.
passed=0 failed=0
echo "Tests run and failed:"
result_of() { awk -v n="$1" '$1 == n { print $4 }' "$phases"; }
for tree in host windows windows64; do
    summary=$(grep -m1 -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' \
        "$logs/$tree-tests.log" 2>/dev/null || true)
    if [ -z "$summary" ]; then
        printf '  %-10s not run\n' "$tree"
        failed=$((failed + 1))
        continue
    fi
    total=${summary##* out of }
    fails=$(sed 's/.* passed, \([0-9]*\) tests failed .*/\1/' <<<"$summary")
    fails=$((fails - $(grep -c "^$tree: " "$retried" || true)))
    [ "$(result_of "$tree-tests")" -eq 0 ] || [ "$fails" -gt 0 ] || fails=1
    printf '  %-10s %4d run, %d failed\n' "$tree" "$total" "$fails"
    passed=$((passed + total - fails)) failed=$((failed + fails))
done
fuzz=$(result_of fuzz-run)
printf '  %-10s %4s\n' fuzz-run "$([ "$fuzz" = 0 ] && echo passed || echo FAILED)"
[ "$fuzz" = 0 ] && passed=$((passed + 1)) || failed=$((failed + 1))
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
echo "$passed passed, $failed failed"
exit $status
