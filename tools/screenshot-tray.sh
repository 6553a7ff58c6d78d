#!/usr/bin/env bash
# Shows Velkari's tray icons in a Wine desktop with a task bar and saves what a user sees:
#   tools/screenshot-tray.sh [--os win98|nt40|win2k|winxp|...] [--release N] [OUTPUT.png]
# Defaults: Windows 98 with a driver file version x.x.x.500 (two switch icons). The program is
# started against a simulated driver and its (first) off icon is clicked with the mouse (so an on
# and an off picture show side by side in the switch band, or 2x in the mode band), then the
# whole screen and the notification area enlarged four times are saved: OUTPUT.png (default
# build/windows/e2e/screenshot-tray/tray.png) and its "-screen" sibling.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
os=win98
release=500
output=
while [ $# -gt 0 ]; do
    case $1 in
    --os) os=${2:?--os needs a Windows version}; shift 2 ;;
    --release) release=${2:?--release needs a number}; shift 2 ;;
    -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) output=$1; shift ;;
    esac
done
if [ -z "${VELKARI_SHOT_BUILT:-}" ]; then
    "$root/tools/setup.sh"
    cmake --preset windows -S "$root" >/dev/null
    cmake --build "$root/build/windows" -j "$(nproc)" --target Velkari simdriver e2e_helper
fi
if [ -z "${DISPLAY:-}" ]; then
    VELKARI_SHOT_BUILT=1 exec "$root/tools/with-display.sh" "$0" --os "$os" --release "$release" \
        ${output:+"$output"}
fi

source "$root/tests/e2e/lib.sh"
e2e_begin screenshot-tray
velkari=$E2E_BUILD/Velkari.exe
# The band follows the driver release (release / 100 above 9 is generation 12 or later: the
# mode band) and, on NT 4, the switch band is the OpenGL icon alone. Icon resources: the
# switch pictures 102, 103, 104, 113; the modes 110, 111, 112, 114.
if [ $((release / 100)) -gt 9 ]; then
    click=110 before="110" after="111" # the mode icon: next mode
elif [ "$os" = nt40 ]; then
    click=103 before="103" after="104" # OpenGL on
else
    click=102 before="102 103" after="103 113" # Direct3D on
fi
ids=(102 103 104 110 111 112 113 114)

e2e_start_desktop
wine "$E2E_BUILD/simdriver.exe" install --os "$os" --release "$release" --for Velkari.exe \
    >"$E2E_OUT/simdriver.log" 2>&1 || e2e_fail "simdriver install failed"
e2e_start_program "$velkari"
e2e_wait_icons "$velkari" "$before" "${ids[@]}"
# A left click with the X server's mouse on the (first) off icon.
e2e_click_icon "$click" 1
e2e_wait_icons "$velkari" "$after" "${ids[@]}"

e2e_screenshot
screen=$(e2e_save_png screen)
# The notification area: from a little left of the leftmost icon to the task bar's right end.
size=$(e2e_icon_size)
left=$(printf '%s\n' "${E2E_ICON_X[@]}" | sort -n | head -n 1)
x=$((left - 2 * size))
y=$((E2E_TASKBAR[6] + E2E_Y0))
w=$((E2E_TASKBAR[7] + E2E_X0 - x))
h=$((E2E_TASKBAR[8] - E2E_TASKBAR[6]))
tray=$E2E_OUT/tray.png
convert "$E2E_SHOT" -crop "${w}x${h}+${x}+${y}" +repage -filter point -resize 400% "$tray"
if [ -n "$output" ]; then
    cp "$tray" "$output"
    cp "$screen" "${output%.png}-screen.png"
    tray=$output
fi
e2e_log "notification area: $tray"

e2e_helper post "Mirrel Velkari" 0x0010 0 0 >/dev/null # WM_CLOSE: a normal quit
e2e_wait_exit 0
