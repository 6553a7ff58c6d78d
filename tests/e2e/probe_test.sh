#!/usr/bin/env bash
# The desktop kit checks itself on a tray program of its own, apart from the product: its icon is
# found on the screen by its picture; a left click and the poll message change the picture;
# a right click opens its dialog above the cursor, where a check box and radio buttons are
# clicked; its Stop question is answered No and then Yes, and the program ends with exit
# code 0 leaving no icon behind.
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
open_dialog() {
    e2e_click_icon 1 3
    e2e_wait_window "$pid" '#32770' ""
    dialog=${E2E_WINDOW[1]}
    e2e_expect_template "$dialog" "$probe" 100
    e2e_expect_above_cursor
}

open_dialog
e2e_click_control "$dialog" 201
e2e_wait_check "$dialog" 201 1
e2e_click_control "$dialog" 203
e2e_wait_check "$dialog" 203 1
e2e_wait_check "$dialog" 202 0
# A click elsewhere takes the activation away, which closes the dialog.
e2e_click 300 300 1
e2e_wait_no_window "$pid" '#32770' ""

open_dialog
e2e_click_control "$dialog" 204
e2e_message_box "$pid" "Tray probe" "Stop the probe?" 7
e2e_wait_no_window "$pid" '#32770' ""
e2e_program_running || e2e_fail "the probe ended after No"
e2e_wait_icons "$probe" "1" "${ids[@]}"

open_dialog
e2e_click_control "$dialog" 204
e2e_message_box "$pid" "Tray probe" "Stop the probe?" 6
e2e_wait_exit 0
e2e_wait_icons "$probe" "" "${ids[@]}"
