#!/usr/bin/env bash
# Runs a test program (GoogleTest with tests/common/tests_of_main.cpp) once for each test file
# named, one after another: test-files.sh PROGRAM FILE...
# A Windows program (.exe) runs under Wine, in the prefix and on the display that
# tools/lib/wine-test.sh set. Each file's tests run in a process of their own, which must prove
# that it reached its end: a file passes when the process ends with status 0 and the report that
# GoogleTest writes as the run ends says that every test it took ran, and at least one. A test
# that ends the process early (an exit with status 0, a crash) leaves no report. A file that
# fails does not stop the rest; the status is non-zero when any failed.
set -uo pipefail
program=${1:?usage: test-files.sh PROGRAM FILE...}
shift
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
run=()
[[ $program != *.exe ]] || run=(wine)

# check FILE STATUS REPORT: says why FILE's run failed, if it did.
check() {
    local file=$1 status=$2 report=$3
    if [ ! -s "$report" ]; then
        echo "$file: no report (status $status): the process refused to run its tests or" \
            "ended before they had all run"
        return 1
    fi
    local head taken disabled failures errors ran
    head=$(grep -m1 '<testsuites ' "$report")
    attribute() { sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$head"; }
    taken=$(attribute tests) disabled=$(attribute disabled)
    failures=$(attribute failures) errors=$(attribute errors)
    ran=$(grep -c '<testcase .* status="run"' "$report")
    if ! grep -q '^</testsuites>' "$report" || [ -z "$taken" ] || [ -z "$disabled" ]; then
        echo "$file: its report is cut short"
    elif [ "$ran" -ne $((taken - disabled)) ]; then
        echo "$file: $ran of its $((taken - disabled)) tests ran"
    elif [ "$ran" -eq 0 ]; then
        echo "$file: no test ran"
    elif [ "$status" -ne 0 ] || [ "$failures" != 0 ] || [ "$errors" != 0 ]; then
        echo "$file: failed (status $status, $failures failed of $ran)"
    else
        echo "$file: passed, every test it took ran ($ran)"
        return 0
    fi
    return 1
}

failed=()
for file in "$@"; do
    echo "==== $file"
    report=$reports/$file.xml
    if [ ${#run[@]} -gt 0 ]; then
        output="xml:Z:${report//\//\\}"
    else
        output="xml:$report"
    fi
    status=0
    "${run[@]}" "$program" --tests-of="$file" --gtest_output="$output" || status=$?
    check "$file" "$status" "$report" || failed+=("$file")
done
[ ${#failed[@]} -eq 0 ] || { echo "==== failed: ${failed[*]}"; exit 1; }
