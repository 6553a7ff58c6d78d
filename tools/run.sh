#!/usr/bin/env bash
# Builds Velkari.exe and starts it under Wine against a simulated NVIDIA driver.
#   tools/run.sh [--os win98|nt40|win2k|winxp|...] [--release N] [simdriver install options]
# Defaults: Windows XP and a driver file version x.x.x.2300 (generation 23). --release is the
# fourth number of the driver file's version; other options go to "simdriver install" (for
# example --instance 3, --no-file, --service nv4). Ends with Velkari's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
os=winxp
release=2300
extra=()
while [ $# -gt 0 ]; do
    case $1 in
    --os) os=${2:?--os needs a Windows version}; shift 2 ;;
    --release) release=${2:?--release needs a number}; shift 2 ;;
    -h | --help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) extra+=("$1"); shift ;;
    esac
done
if [ -z "${VELKARI_RUN_BUILT:-}" ]; then
    tools/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Velkari simdriver
fi
export WINEPREFIX=$PWD/build/windows/wineprefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${DISPLAY:-}" ]; then
    VELKARI_RUN_BUILT=1 exec tools/with-display.sh "$0" --os "$os" --release "$release" \
        ${extra[@]+"${extra[@]}"}
fi
# The simulated driver's volatile keys live as long as the prefix's wineserver, which
# wine-prefix.sh keeps running.
tools/wine-prefix.sh "$WINEPREFIX"
wine build/windows/simdriver.exe install --os "$os" --release "$release" --for Velkari.exe \
    ${extra[@]+"${extra[@]}"}
status=0
wine build/windows/Velkari.exe || status=$?
echo "Velkari ended with exit code $status"
exit $status
