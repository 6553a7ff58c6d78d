#!/usr/bin/env bash
# Checks what a download holds: check_package.sh ZIP EXE
# exactly Velkari.exe (the built one), README.txt and LICENSE.txt, the texts filled in and
# with DOS line ends.
set -euo pipefail
zip=$1 exe=$2
fail() {
    echo "$zip: $*" >&2
    exit 1
}
entries=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$entries" = "Velkari.exe README.txt LICENSE.txt " ] || fail "holds $entries"
unzip -p "$zip" Velkari.exe | cmp - "$exe" || fail "holds another Velkari.exe"
for text in README.txt LICENSE.txt; do
    # The line checks below pass on a text without lines: make sure there are some to check.
    [ "$(unzip -p "$zip" "$text" | wc -l)" -gt 0 ] || fail "$text is empty"
    unzip -p "$zip" "$text" | grep -q '@[A-Z_]*@' && fail "$text has a blank left"
    unzip -p "$zip" "$text" | grep -qv $'\r$' && fail "$text has a line without a DOS line end"
done
unzip -p "$zip" LICENSE.txt | grep -q "the Velkari developers" || fail "LICENSE.txt names no holder"
echo "$zip: Velkari.exe, README.txt and LICENSE.txt"
