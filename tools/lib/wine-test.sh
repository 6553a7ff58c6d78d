#!/usr/bin/env bash
# Runs one test under Wine on its own: wine-test.sh TEMPLATE PREFIX COMMAND [ARGS...]
# in PREFIX made afresh as a copy of TEMPLATE (tools/lib/wine-prefix.sh), with a wineserver of its
# own, on a private X display of its own (even when one is set), so that tests run side by side
# without meeting in the registry, the notification area or the screen. WINEPREFIX and DISPLAY
# are set for COMMAND, and for an end-to-end test (one given E2E_BUILD) E2E_PREFIX, the desktop
# kit's prefix, too; the prefix's wineserver is stopped however it ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
template=${1:?usage: wine-test.sh TEMPLATE PREFIX COMMAND [ARGS...]} prefix=${2:?no prefix}
shift 2
# Wine takes only an absolute WINEPREFIX; the paths may be given relative to where it starts.
[[ $template == /* ]] || template=$PWD/$template
[[ $prefix == /* ]] || prefix=$PWD/$prefix
source "$here/wine-env.sh"
on_private_display "$0" "$template" "$prefix" "$@"
wine_env "$prefix"
[ -z "${E2E_BUILD:-}" ] || export E2E_PREFIX=$prefix
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
trap stop_wine EXIT
"$here/wine-prefix.sh" --from "$template" "$prefix"
"$@"
