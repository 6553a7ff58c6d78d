#!/usr/bin/env bash
# The long fuzz run: ten million executions in all, spread over parallel processes that
# share one working corpus (FUZZ_RUNS and FUZZ_JOBS change the total and the number of
# processes). Prints the executions done, how many inputs ran with every check on, and the
# coverage the corpus then reaches; fails when any process found an input that breaks an
# invariant (saved in build/fuzz/findings).
set -euo pipefail
cd "$(dirname "$0")/.."
total=${FUZZ_RUNS:-10000000}
jobs=${FUZZ_JOBS:-$(nproc)}
per_job=$(((total + jobs - 1) / jobs))
tools/fuzz.sh -runs=0 >/dev/null 2>&1 # builds the target
logs=build/fuzz/long-logs
rm -rf "$logs"
mkdir -p "$logs"
pids=()
for job in $(seq 1 "$jobs"); do
    build/fuzz/tests/fuzz/velkari_fuzz -dict=tests/fuzz/velkari.dict -max_len=8192 \
        -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 -seed="$job" \
        -runs="$per_job" "$@" build/fuzz/work tests/fuzz/corpus >"$logs/job-$job.log" 2>&1 &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
total_of() {
    cat "$logs"/job-*.log | sed -n "s/^stat::$1: *//p" | awk '{ sum += $1 } END { print sum + 0 }'
}
echo "executions: $(total_of number_of_executed_units) in $jobs processes"
echo "inputs with every check on: $(total_of inputs_with_every_check_on)" \
    "($(total_of inputs_with_every_check_on_through_the_writes) of them through the writes);" \
    "asking a fault: $(total_of inputs_asking_a_fault), of which fired: $(total_of inputs_whose_fault_fired)"
build/fuzz/tests/fuzz/velkari_fuzz -runs=0 build/fuzz/work tests/fuzz/corpus 2>&1 |
    grep -E "INITED|DONE" | tail -1
if [ "$failed" -ne 0 ]; then
    echo "a fuzz process failed; see $logs and build/fuzz/findings" >&2
    exit 1
fi
