#!/usr/bin/env bash
# Creates the private Wine prefix once (never the user's own) and keeps its wineserver up.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$prefix"
(
    flock 9
    if [ ! -f "$prefix/.velkari-ready" ]; then
        wineboot --init >/dev/null 2>&1
        wineserver -w
        touch "$prefix/.velkari-ready"
    fi
) 9>"$prefix.lock"
# A persistent server keeps each start quick; volatile keys live as long as it does. Its
# helper processes are started here, detached from the caller's output, so that a test
# runner waiting for its pipes to close is not held by them.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
