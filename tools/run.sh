#!/usr/bin/env bash
# Builds Velkari.exe and starts it under Wine against a simulated NVIDIA driver.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Velkari
prefix=$PWD/build/windows/wineprefix
if [ -z "${DISPLAY:-}" ]; then
    exec tools/with-display.sh tools/wine-run.sh "$prefix" build/windows/Velkari.exe "$@"
fi
exec tools/wine-run.sh "$prefix" build/windows/Velkari.exe "$@"
