#!/usr/bin/env bash
# Makes the pictures that the README shows, with the run command under its own X server: the
# tray in each band (after one left click), each settings dialog template, and one dialog
# above the task bar as a user sees it.
#   tools/docs-pictures.sh [DIR]     (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
docs=${1:-docs}
tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Velkari simdriver e2e_helper >/dev/null
work=build/windows/docs-pictures
rm -rf "$work"
mkdir -p "$docs"

shoot() { # NAME OS GENERATION
    echo "$1: $2, generation $3"
    VELKARI_RUN_BUILT=1 tools/run.sh --headless --os "$2" --generation "$3" \
        --pictures "$work/$1" >"$work-$1.log" 2>&1 || {
        cat "$work-$1.log" >&2
        exit 1
    }
}
# PNGs without time stamps, so that pictures of the same screen are the same files.
# The run command enlarges the tray's pictures itself.
tray() { convert "$work/$1/tray-clicked.png" -strip "$docs/$2"; }
dialog() { convert "$work/$1/dialog.png" -strip "$docs/$2"; }
scene() { convert "$work/$1/desktop.png" -strip "$docs/$2"; }

shoot gen5 win98 5
shoot gen6 win98 6
shoot nt4 nt40 6
shoot modes winxp 23
tray gen5 tray-switch-band.png
tray nt4 tray-switch-band-nt4.png
tray modes tray-mode-band.png
dialog gen5 dialog-gen5.png
dialog gen6 dialog-gen6.png
dialog modes dialog-modes.png
scene gen6 desktop-switch-band.png
ls -l "$docs"/*.png
