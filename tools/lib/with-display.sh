#!/usr/bin/env bash
# Runs a command with a private virtual X display (Xvfb), stopped afterwards however the
# command ends. The command alone is told that the display is its own (VELKARI_DISPLAY_OWNER:
# this script's process, its parent, and the command's name), as wine-env.sh's
# on_private_display asks.
set -euo pipefail
# Xvfb picks a free display number itself and reports it once it accepts connections, so two
# of these started at the same moment never share one server. -noreset: by default the server
# starts itself anew (its keyboard map compiled again among the rest, some 45 ms of processor)
# each time its last client leaves, as the short X tools a test runs between Wine's clients do.
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${VELKARI_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
    3>"$ready" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 200); do
    [ -s "$ready" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.05
done
[ -s "$ready" ] || { echo "with-display.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$ready")
VELKARI_DISPLAY_OWNER="$$ $1" "$@"
