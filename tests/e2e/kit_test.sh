#!/usr/bin/env bash
# The kit's own look at the X server outlasts windows that come and go: while the helper makes
# and destroys windows in the desktop as fast as it can, the desktop's X window is found again
# and again, at the same place. Walking the window tree then meets windows that vanish under
# it, which once ended a case on an X error.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin kit

e2e_start_desktop
origin="$E2E_X0,$E2E_Y0"
e2e_helper churn 8 >"$E2E_OUT/churn.txt" &
churn=$!
looks=0
while kill -0 "$churn" 2>/dev/null; do
    e2e_desktop_origin
    [ "$E2E_X0,$E2E_Y0" = "$origin" ] || e2e_fail "the desktop moved from $origin to $E2E_X0,$E2E_Y0"
    looks=$((looks + 1))
done
wait "$churn" || e2e_fail "the helper could not make windows: $(tail -n 2 "$E2E_OUT/helper.log")"
made=$(awk -F'\t' '$1 == "churned" {print $2}' "$E2E_OUT/churn.txt")
((${made:-0} > 0)) || e2e_fail "no window came and went"
((looks >= 20)) || e2e_fail "the desktop was looked for only $looks times"
errors=$(grep -c 'X Error' "$E2E_OUT/x.log" 2>/dev/null || true)
e2e_log "$looks looks while $made windows came and went; ${errors:-0} of them met a vanished window"
