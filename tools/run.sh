#!/usr/bin/env bash
# The run command: builds Velkari.exe and starts it against a simulated driver (the help below).
usage() {
    cat <<'EOF'
Builds Velkari.exe and starts it in a Wine desktop with a task bar against a simulated
NVIDIA driver.
  tools/run.sh [--os NAME] [--generation G | --fourth N] [--headless] [--pictures DIR]
               [simdriver install options]
  tools/run.sh --list
Defaults: Windows XP and a generation-23 driver (file version 6.14.10.2300). NAME is a
Windows version and G a driver generation of those the simulated driver knows, which --list
prints ("simdriver list", with the generations Velkari refuses): --generation gives the
first driver file of that generation, --fourth the fourth number of the driver file's
version. These and other options go to "simdriver
install" (--no-file, --stale-after "NVIDIA GeForce2 MX", ...; docs/simulated-driver.md has
the layouts). With a display, the desktop opens on it and Velkari runs until you quit it:
right-click its icon, then "Remove from Tray". Without one (or with --headless) it runs
under its own virtual X server, clicks the icon and opens the settings dialog as a user
would, saves screenshots (in build/windows/run, or DIR: the whole screen, the tray before
and after the click three times enlarged, the dialog, the dialog above the task bar),
prints their paths and the driver values that changed, and quits the program through its
dialog. Ends with Velkari's exit code.
EOF
}
set -euo pipefail
cd "$(dirname "$0")/.."
os=winxp
headless=
pictures=
list=
extra=()
while [ $# -gt 0 ]; do
    case $1 in
    --os) os=${2:?--os needs a Windows version}; shift 2 ;;
    --headless) headless=1; shift ;;
    --pictures) pictures=${2:?--pictures needs a directory}; shift 2 ;;
    --list) list=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) extra+=("$1"); shift ;;
    esac
done
if [ -z "${VELKARI_RUN_BUILT:-}" ]; then
    tools/setup.sh
    # One line for the build; its output only when it fails.
    echo "Building Velkari.exe, the simulated driver and the desktop helper"
    mkdir -p build
    if ! { cmake --preset windows && cmake --build --preset windows -j "$(nproc)" \
        --target Velkari simdriver e2e_helper; } >build/run-build.log 2>&1; then
        cat build/run-build.log >&2
        echo "The build failed (its output above, also in build/run-build.log)." >&2
        exit 1
    fi
fi
source tools/lib/wine-env.sh
if [ -z "${DISPLAY:-}" ] || [ -n "$headless" ]; then
    args=(--os "$os" --headless)
    [ -n "$pictures" ] && args+=(--pictures "$pictures")
    [ -n "$list" ] && args+=(--list)
    VELKARI_RUN_BUILT=1 on_private_display "$0" "${args[@]}" ${extra[@]+"${extra[@]}"}
fi
if [ -n "$list" ]; then
    wine_env "$PWD/build/windows/run-prefix"
    tools/lib/wine-prefix.sh "$WINEPREFIX"
    wine build/windows/simdriver.exe list | tr -d '\r'
    wineserver -k
    exit 0
fi

# The run has a prefix of its own, apart from the tests', and stops its wineserver at the end.
export E2E_BUILD=$PWD/build/windows
export E2E_PREFIX=$E2E_BUILD/run-prefix
source tools/lib/desktop/desktop.sh
source tools/lib/desktop/program.sh
out=${pictures:-$E2E_BUILD/run}
mkdir -p "$out"
out=$(cd "$out" && pwd)
E2E_QUIET=1
e2e_begin run "$E2E_BUILD/run/log"

echo "Starting a Wine desktop with a task bar"
# The dialogs' font, "MS Sans Serif" 8, is Windows' bitmap font. Without it in the prefix Wine
# draws the dialogs in a TrueType sans (Liberation Sans) about 6% wider at 12 pixels high,
# which cuts off the end of the longer radio buttons' texts that Windows fits. Wine's own
# bitmap font of that name has Windows' metrics (13 pixels high, dialog base units 6 x 13).
"$E2E_ROOT/tools/lib/wine-prefix.sh" "$E2E_PREFIX"
cp /usr/share/wine/fonts/sserife.fon "$E2E_PREFIX/drive_c/windows/Fonts/"
e2e_start_desktop
e2e_helper reg-delete "$RUN_KEY" Velkari
install_driver "$os" ${extra[@]+"${extra[@]}"}

if [ -z "$headless" ]; then
    e2e_log "Velkari is in the task bar of the \"$E2E_DESKTOP\" desktop: left-click its icon to" \
        "switch, right-click it for the settings, \"Remove from Tray\" there to quit."
    start_velkari
    # The user decides when it ends; closing the desktop window ends the run too.
    while e2e_program_running && e2e_desktop_open; do
        sleep 1
    done
    if e2e_program_running; then
        echo "The desktop was closed; Velkari is stopped with it."
        exit 1
    fi
    status=0
    wait "$E2E_PROGRAM_PID" || status=$?
    E2E_PROGRAM_PID=
    echo "Velkari ended with exit code $status"
    exit "$status"
fi

# Headless: the program shown at work, in pictures.
save() { # NAME [GEOMETRY [ENLARGE]]: the last screenshot, or a crop of it (enlarged ENLARGE%)
    convert "$E2E_SHOT" ${2:+-crop "$2" +repage} ${3:+-filter point -resize "$3%"} "$out/$1.png"
    echo "  $out/$1.png"
}
# The tray is a strip a few icons wide: its pictures are enlarged, each pixel a square of pixels.
TRAY_ENLARGE=300
# What an icon shows, by its resource id.
declare -A ICON_SHOWS=(
    [$IDI_D3D_OFF]="the Direct3D icon: off" [$IDI_D3D_ON]="the Direct3D icon: on"
    [$IDI_OGL_OFF]="the OpenGL icon: off" [$IDI_OGL_ON]="the OpenGL icon: on"
    [$IDI_MODE_NONE]="the mode icon: No AA" [$IDI_MODE_2X]="the mode icon: 2x AA"
    [$IDI_MODE_4X]="the mode icon: 4x AA" [$IDI_MODE_QUINCUNX]="the mode icon: Quincunx AA")
icons_shown() {
    e2e_icons "$VELKARI_EXE" "${STATE_ICONS[@]}" && [ -n "$E2E_LISTING" ]
}
shown_ids() { cut -d' ' -f1 <<<"$E2E_LISTING" | sort -n | paste -sd' '; }
icons_changed() { # OLD: the ids shown before
    e2e_icons "$VELKARI_EXE" "${STATE_ICONS[@]}" && [ -n "$E2E_LISTING" ] &&
        [ "$(shown_ids)" != "$1" ]
}
tray_geometry() { # the task bar's right-hand part, from a little left of the first icon
    local left=$(($(head -n 1 <<<"$E2E_LISTING" | cut -d' ' -f2) - 8))
    local top=$((E2E_TASKBAR[6] + E2E_Y0)) right=$((E2E_TASKBAR[7] + E2E_X0))
    local bottom=$((E2E_TASKBAR[8] + E2E_Y0))
    echo "$((right - left))x$((bottom - top))+$left+$top"
}

echo "Starting Velkari, clicking its icon and opening its settings"
start_velkari
wait_running
e2e_poll "$E2E_POLL_SECONDS" "Velkari's icons in the task bar" icons_shown
echo "Screenshots:"
save tray "$(tray_geometry)" "$TRAY_ENLARGE"
read -r first x y <<<"$(head -n 1 <<<"$E2E_LISTING")"
half=$(($(e2e_icon_size) / 2))
before=$(driver_values)

e2e_click $((x + half)) $((y + half)) 1
e2e_poll "$E2E_POLL_SECONDS" "the clicked icon to change" icons_changed "$(shown_ids)"
save screen
save tray-clicked "$(tray_geometry)" "$TRAY_ENLARGE"
clicked=$(awk -v x="$x" -v y="$y" '$2 == x && $3 == y {print $1}' <<<"$E2E_LISTING")
after=$(driver_values)

e2e_click $((x + half)) $((y + half)) 3
e2e_wait_window "$PID" '#32770' ""
DIALOG=${E2E_WINDOW[1]}
e2e_screenshot
left=$((E2E_WINDOW[5] + E2E_X0)) top=$((E2E_WINDOW[6] + E2E_Y0))
right=$((E2E_WINDOW[7] + E2E_X0)) bottom=$((E2E_WINDOW[8] + E2E_Y0))
save dialog "$((right - left))x$((bottom - top))+$left+$top"
# The dialog with the task bar below it, as the user sees them.
scene_left=$((left - 20 < 0 ? 0 : left - 20))
scene_right=$((E2E_TASKBAR[7] + E2E_X0))
scene_top=$((top - 20 < 0 ? 0 : top - 20))
scene_bottom=$((E2E_TASKBAR[8] + E2E_Y0))
save desktop "$((scene_right - scene_left))x$((scene_bottom - scene_top))+$scene_left+$scene_top"

# "the mode icon: No AA → 2x AA": the icon's name once, then what it showed and shows.
shown_before=${ICON_SHOWS[$first]}
shown_after=${ICON_SHOWS[${clicked:-0}]:-no icon of the program}
echo "A left click on $shown_before → ${shown_after#*: }; the driver values it changed:"
# A switch click writes the other API's switch (with the Direct3D companion) back as it was read,
# so a value that was absent shows as written.
case $first in
"$IDI_D3D_OFF" | "$IDI_D3D_ON") written_back=$OGL_SWITCH ;;
"$IDI_OGL_OFF" | "$IDI_OGL_ON") written_back="$D3D_SWITCH $D3D_ENABLE" ;;
*) written_back= ;;
esac
join -a1 -e absent -o 0,1.2,2.2 <(sort <<<"$before") <(sort <<<"$after") |
    awk -v back=" $written_back " '$2 != $3 {
             note = ""
             if (index(back, " " $1 " "))
                 note = "  (not clicked: written back as read" ($2 == "absent" ? ", absent as 0)" : ")")
             printf "  %s: %s -> %s%s\n", $1, $2, $3, note; changed = 1}
         END {if (!changed) print "  none"}'

e2e_click_control "$DIALOG" "$IDC_REMOVE"
e2e_message_box "$PID" Velkari "$QUIT_QUESTION" "$IDYES"
e2e_wait_exit 0
echo "Velkari ended with exit code 0"
