#!/usr/bin/env bash
# The timing half of tools/bench.sh, run under an X display: speed.sh BUILD_DIR ROUNDS CLICKS
# For each driver profile: lays out the simulated driver, lets bench_host.exe time Velkari.exe
# and the bare program in turns, and prints their medians and ratios. Fails only when a figure
# could not be taken at all.
set -euo pipefail
build=$(cd "$1" && pwd) rounds=$2 clicks=$3
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/wine-env.sh"
# The tests give it a prefix of its own; run by hand it has one in the build tree.
wine_env "${WINEPREFIX:-$build/wineprefix}"
"$here/wine-prefix.sh" "$WINEPREFIX"
cleanup() {
    wine "$build/simdriver.exe" remove >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
cd "$build"

# Velkari's hidden window class and its icons' callback messages, as the tests know them.
facts=$(wine e2e_helper.exe program-facts | tr -d '\r')
fact() { sed -n "s/^$1=//p" <<<"$facts"; }
hidden_class=$(fact HIDDEN_CLASS)
# Profile: label, Windows version, fourth driver file version number, Velkari's icon count,
# its click messages (in the order its icon's state takes them).
profiles=(
    "Windows XP, generation 23 (one mode icon)|winxp|2300|1|$(fact TRAYMSG_MODE_NONE)"
    "Windows 98, generation 6 (two switch icons)|win98|600|2|$(fact TRAYMSG_D3D_OFF),$(fact TRAYMSG_D3D_ON)"
)
missing=0
printf '%-44s %-9s %11s %9s %7s  %s\n' profile measure "Velkari ms" "bare ms" ratio "target (1.2)"
for profile in "${profiles[@]}"; do
    IFS='|' read -r label os fourth icons messages <<<"$profile"
    layout=$(wine simdriver.exe install --os "$os" --fourth "$fourth" --for Velkari.exe | tr -d '\r')
    d3d=$(sed -n 's/^Direct3D key: HKLM\\//p' <<<"$layout")
    ogl=$(sed -n 's/^OpenGL key: *HKLM\\//p' <<<"$layout")
    keys=(--key "$d3d")
    [ "$ogl" != "$d3d" ] && keys+=(--key "$ogl")
    result=$(wine bench_host.exe "${keys[@]}" --rounds "$rounds" --clicks "$clicks" \
        --program velkari Velkari.exe "$hidden_class" "$icons" "$messages" refresh "" \
        --program bare bare_tray.exe "Velkari Bench Bare" 1 0x404 write "$d3d" | tr -d '\r') ||
        echo "bench_host failed for $label" >&2
    for measure in startup click; do
        velkari=$(awk -v m="$measure" '$1 == "median" && $2 == m && $3 == "velkari" { print $4 }' <<<"$result")
        bare=$(awk -v m="$measure" '$1 == "median" && $2 == m && $3 == "bare" { print $4 }' <<<"$result")
        [ -n "$velkari" ] && [ -n "$bare" ] && awk -v v="$velkari" -v b="$bare" 'BEGIN { exit !(v > 0 && b > 0) }' ||
            missing=$((missing + 1))
        awk -v label="$label" -v m="$measure" -v v="${velkari:--1}" -v b="${bare:--1}" 'BEGIN {
            name = m == "startup" ? "start-up" : "click"
            if (v <= 0 || b <= 0) { printf "%-44s %-9s %11s %9s %7s  %s\n", label, name, "-", "-", "-", "no figure"; exit }
            ratio = v / b
            printf "%-44s %-9s %11.3f %9.3f %7.2f  %s\n", label, name, v, b, ratio, ratio <= 1.2 ? "met" : "not met"
        }'
        label=""
    done
    wine simdriver.exe remove >/dev/null
done
echo "(medians of $rounds starts and $((rounds * clicks)) clicks each, after one start to warm up)"
# A figure that could not be taken means the bench itself is broken; a slow one never fails.
exit $((missing != 0))
