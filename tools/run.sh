#!/usr/bin/env bash
# Builds Velkari.exe and starts it in a Wine desktop with a task bar against a simulated
# NVIDIA driver.
#   tools/run.sh [--os win98|nt40|win2k|winxp] [--generation 5|6|12|21|23 | --release N]
#                [--headless] [--pictures DIR] [simdriver install options]
# Defaults: Windows XP and a generation-23 driver (file version x.x.x.2300). --release is the
# fourth number of the driver file's version; it, --generation and other options go to
# "simdriver install" (for example --instance 3, --no-file, --display-after "ATI RADEON 9200").
# With a display, the desktop opens on it and Velkari runs until you quit it: right-click its
# icon, then "Remove from Tray". Without one (or with --headless) it runs under its own
# virtual X server, clicks the icon and opens the settings dialog as a user would, saves
# screenshots (in build/windows/run, or DIR: the whole screen, the tray before and after the
# click, the dialog, the dialog above the task bar), prints their paths and the driver values
# that changed, and quits the program through its dialog.
# Ends with Velkari's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
os=winxp
headless=
pictures=
extra=()
while [ $# -gt 0 ]; do
    case $1 in
    --os) os=${2:?--os needs a Windows version}; shift 2 ;;
    --headless) headless=1; shift ;;
    --pictures) pictures=${2:?--pictures needs a directory}; shift 2 ;;
    -h | --help) sed -n '2,15s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) extra+=("$1"); shift ;;
    esac
done
if [ -z "${VELKARI_RUN_BUILT:-}" ]; then
    tools/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Velkari simdriver e2e_helper
fi
source tools/lib/wine-env.sh
if [ -z "${DISPLAY:-}" ] || [ -n "$headless" ]; then
    args=(--os "$os" --headless)
    [ -n "$pictures" ] && args+=(--pictures "$pictures")
    VELKARI_RUN_BUILT=1 on_private_display "$0" "${args[@]}" ${extra[@]+"${extra[@]}"}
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
save() { # NAME [GEOMETRY]: the last screenshot, or a crop of it
    convert "$E2E_SHOT" ${2:+-crop "$2" +repage} "$out/$1.png"
    echo "  $out/$1.png"
}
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

start_velkari
wait_running
e2e_poll "$E2E_POLL_SECONDS" "Velkari's icons in the task bar" icons_shown
echo "Screenshots:"
save tray "$(tray_geometry)"
read -r first x y <<<"$(head -n 1 <<<"$E2E_LISTING")"
half=$(($(e2e_icon_size) / 2))
before=$(driver_values)

e2e_click $((x + half)) $((y + half)) 1
e2e_poll "$E2E_POLL_SECONDS" "the clicked icon to change" icons_changed "$(shown_ids)"
save screen
save tray-clicked "$(tray_geometry)"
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

echo "Driver values changed by a left click on icon $first (now icon $clicked):"
join -a1 -e absent -o 0,1.2,2.2 <(sort <<<"$before") <(sort <<<"$after") |
    awk '$2 != $3 {printf "  %s: %s -> %s\n", $1, $2, $3; changed = 1}
         END {if (!changed) print "  none"}'

e2e_click_control "$DIALOG" "$IDC_REMOVE"
e2e_message_box "$PID" Velkari "$QUIT_QUESTION" "$IDYES"
e2e_wait_exit 0
echo "Velkari ended with exit code 0"
