#!/usr/bin/env bash
# The bench checks itself on a tray program of its own, apart from the product: its icon is
# found on the screen by its picture, a left click and the poll message change the picture,
# a right click's question is answered No and then Yes, and the program ends with exit code
# 0 leaving no icon behind.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin probe
probe=$E2E_BUILD/tray_probe.exe
ids=(1 2)

e2e_start_desktop
e2e_start_program "$probe"
e2e_wait_icons "$probe" "1" "${ids[@]}"
e2e_log "icon 1 at ${E2E_ICON_X[1]},${E2E_ICON_Y[1]}"

e2e_click_icon 1 1
e2e_wait_icons "$probe" "2" "${ids[@]}"

e2e_helper post "Velkari Tray Probe" 0x0113 1 0
e2e_wait_icons "$probe" "1" "${ids[@]}"

pid=$(e2e_windows_pid "Velkari Tray Probe")
e2e_click_icon 1 3
e2e_message_box "$pid" "Tray probe" "Stop the probe?" 7
e2e_program_running || e2e_fail "the probe ended after No"
e2e_wait_icons "$probe" "1" "${ids[@]}"

e2e_click_icon 1 3
e2e_message_box "$pid" "Tray probe" "Stop the probe?" 6
e2e_wait_exit 0
e2e_wait_icons "$probe" "" "${ids[@]}"
