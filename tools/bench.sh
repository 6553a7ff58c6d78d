#!/usr/bin/env bash
# Size and speed of Velkari.exe, measured (a benchmark: it never fails on a figure).
#   tools/bench.sh [--rounds N] [--clicks N]
# Prints the exe's size by code, data and resources, and under Wine the time from process
# start to its icons being in the tray and from a click's message to the driver's values
# being written, each against a bare program built the same way that adds one tray icon and
# writes one value (tools/lib/bench/bare_tray.cpp), measured in turns in one run; medians of
# N starts (default 7, after one to warm up) and N x clicks (default 4 per start).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=7
clicks=4
while [ $# -gt 0 ]; do
    case $1 in
    --rounds) rounds=${2:?--rounds needs a number}; shift 2 ;;
    --clicks) clicks=${2:?--clicks needs a number}; shift 2 ;;
    -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
build=build/windows
tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Velkari bare_tray bench_host simdriver e2e_helper \
    >/dev/null

# ---- Size ----
size_table() { # OBJDUMP EXE LABEL
    local objdump=$1 exe=$2 label=$3 total
    total=$(stat -c %s "$exe")
    "$objdump" -h "$exe" | awk -v total="$total" -v label="$label" '
        $1 ~ /^[0-9]+$/ && $2 ~ /^\./ { name = $2; size = strtonum_hex($3); getline
            if ($0 !~ /CONTENTS/) { memory[name] = size; next }
            kind = name == ".text" ? "code" : name == ".rsrc" ? "resources" : "data"
            bytes[kind] += size; names[kind] = names[kind] " " name; sum += size }
        function strtonum_hex(text,   i, n, c) {
            n = 0
            for (i = 1; i <= length(text); i++) {
                c = index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
                n = n * 16 + c
            }
            return n
        }
        END {
            printf "%s: %d bytes (%.1f KiB)\n", label, total, total / 1024
            printf "  %-10s %7d  %s\n", "code", bytes["code"], names["code"]
            printf "  %-10s %7d  %s\n", "data", bytes["data"], names["data"]
            printf "  %-10s %7d  %s\n", "resources", bytes["resources"], names["resources"]
            printf "  %-10s %7d   headers and section alignment in the file\n", "other", total - sum
            for (name in memory)
                printf "  %-10s %7d   %s, zeroed memory at run time (not in the file)\n", "", memory[name], name
        }'
}
echo "== Size =="
size_table i686-w64-mingw32-objdump "$build/Velkari.exe" "Velkari.exe, 32-bit"
exe_bytes=$(stat -c %s "$build/Velkari.exe")
if [ "$exe_bytes" -le 65536 ]; then verdict=met; else verdict="NOT met"; fi
echo "  target: at most 64 KiB with all resources: $verdict"
if [ -f build/windows64/Velkari.exe ]; then
    size_table x86_64-w64-mingw32-objdump build/windows64/Velkari.exe "Velkari.exe, 64-bit"
fi
size_table i686-w64-mingw32-objdump "$build/bare_tray.exe" "bare program, 32-bit"

# ---- Speed ----
echo
echo "== Speed under $(wine --version) =="
tools/lib/with-display.sh tools/lib/bench/speed.sh "$build" "$rounds" "$clicks"
