#!/usr/bin/env bash
# velkari_test.sh CASE: Velkari.exe in a Wine desktop against a simulated driver, used the way
# a person uses it: with the mouse, on its icons in the task bar and on its dialog. What it
# does shows on the screen (the icons' pictures, compared with the program's own icon
# resources) and in the driver's values in the registry.
#
# CASE is one of the matrix (win98-5, win98-6, nt40-6, win2k-21, winxp-12, winxp-23: the
# Windows version and the driver generation), or poll (a change made elsewhere shows after
# the poll), elsewhere (a click after a change made elsewhere, before the poll comes),
# late-taskbar (the task bar comes after the program) or refusal (the two start-up error
# boxes).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
case=${1:?usage: velkari_test.sh CASE}
e2e_begin "velkari-$case"

source "$(dirname "$0")/velkari_checks.sh"

begin_case() {
    e2e_start_desktop
    e2e_helper reg-delete "$RUN_KEY" "$RUN_VALUE"
    install_driver "$1" --generation "$2" "${@:3}"
}

# --- the switch band: generations 5 and 6 --------------------------------------------------

# Windows 98, generation 5: both switches off at first; each click turns one.
case_win98_5() {
    begin_case win98 5
    start_velkari
    wait_running
    wait_icons "$IDI_D3D_OFF $IDI_OGL_OFF"

    e2e_click_icon $IDI_D3D_OFF 1
    wait_icon_turns $IDI_D3D_OFF $IDI_D3D_ON "$IDI_OGL_OFF"
    expect_values d3d "$D3D_SWITCH" "$D3D_SWITCH_ON" \
        d3d "$D3D_ENABLE" "$D3D_ENABLE_ON" \
        ogl "$OGL_SWITCH" "$OGL_SWITCH_OFF"

    e2e_click_icon $IDI_OGL_OFF 1
    wait_icon_turns $IDI_OGL_OFF $IDI_OGL_ON "$IDI_D3D_ON"
    # The OpenGL quality is written as its default, being absent.
    expect_values ogl "$OGL_SWITCH" "$OGL_SWITCH_ON" \
        ogl "$OGL_QUALITY" "$OGL_QUALITY_DEFAULT" \
        d3d "$D3D_SWITCH" "$D3D_SWITCH_ON"

    e2e_click_icon $IDI_D3D_ON 1
    wait_icon_turns $IDI_D3D_ON $IDI_D3D_OFF "$IDI_OGL_ON"
    expect_values d3d "$D3D_SWITCH" "$D3D_SWITCH_OFF" \
        d3d "$D3D_ENABLE" "$D3D_ENABLE_OFF"

    open_dialog $IDI_OGL_ON $IDD_SETTINGS_GEN5
    expect_radios $IDC_QUALITY_1 "${OGL_RADIOS[@]}"
    expect_radios $IDC_D3D_QUALITY_0 "${D3D_RADIOS_GEN5[@]}"
    e2e_click_control "$DIALOG" $IDC_QUALITY_2
    expect_radios $IDC_QUALITY_2 "${OGL_RADIOS[@]}"
    expect_radios $IDC_D3D_QUALITY_0 "${D3D_RADIOS_GEN5[@]}"
    e2e_poll 5 "the OpenGL quality" reg_is "$OGL_KEY" "$OGL_QUALITY" 2
    e2e_click_control "$DIALOG" $IDC_D3D_QUALITY_6 # "4x4 (hires mipmaps)", quality 6 in this generation
    expect_radios $IDC_D3D_QUALITY_6 "${D3D_RADIOS_GEN5[@]}"
    e2e_poll 5 "the Direct3D quality" reg_is "$D3D_KEY" "$D3D_QUALITY" 6
    # Qualities leave the switches and the icons alone.
    expect_values d3d "$D3D_SWITCH" "$D3D_SWITCH_OFF" \
        ogl "$OGL_SWITCH" "$OGL_SWITCH_ON"
    wait_icons "$IDI_D3D_OFF $IDI_OGL_ON"
    exercise_autostart
    quit_with $IDI_OGL_ON $IDD_SETTINGS_GEN5 "$IDNO"
}

# Windows 98, generation 6, on display class instance 1, with OpenGL on and qualities set.
case_win98_6() {
    begin_case win98 6 --instance 1
    preset_ogl_switch "$OGL_SWITCH_ON"
    preset_ogl "$OGL_QUALITY" 2
    preset_d3d "$D3D_QUALITY" 3
    start_velkari
    wait_running
    wait_icons "$IDI_D3D_OFF $IDI_OGL_ON"

    e2e_click_icon $IDI_D3D_OFF 1
    wait_icon_turns $IDI_D3D_OFF $IDI_D3D_ON "$IDI_OGL_ON"
    # The OpenGL quality was there already, so it is kept.
    expect_values d3d "$D3D_SWITCH" "$D3D_SWITCH_ON" \
        d3d "$D3D_ENABLE" "$D3D_ENABLE_ON" \
        ogl "$OGL_SWITCH" "$OGL_SWITCH_ON" \
        ogl "$OGL_QUALITY" 2

    open_dialog $IDI_D3D_ON $IDD_SETTINGS_GEN6
    expect_radios $IDC_QUALITY_2 "${OGL_RADIOS[@]}"
    expect_radios $IDC_D3D_QUALITY_3 "${D3D_RADIOS_GEN6[@]}" # "2x2 (special)"
    e2e_click_control "$DIALOG" $IDC_D3D_QUALITY_7 # "4x4 (hires mipmaps)"
    expect_radios $IDC_D3D_QUALITY_7 "${D3D_RADIOS_GEN6[@]}"
    e2e_poll 5 "the Direct3D quality" reg_is "$D3D_KEY" "$D3D_QUALITY" 7
    e2e_click_control "$DIALOG" $IDC_QUALITY_0
    e2e_poll 5 "the OpenGL quality" reg_is "$OGL_KEY" "$OGL_QUALITY" 0
    expect_radios $IDC_D3D_QUALITY_7 "${D3D_RADIOS_GEN6[@]}"
    press_escape_and_enter
    exercise_autostart
    check_about

    open_dialog $IDI_D3D_ON $IDD_SETTINGS_GEN6
    e2e_wait_check "$DIALOG" $IDC_AUTOSTART 1
    quit_but_no
    wait_icons "$IDI_OGL_ON $IDI_D3D_ON"
    quit_with $IDI_D3D_ON $IDD_SETTINGS_GEN6 "$IDYES"
}

# Windows NT 4, generation 6: the OpenGL icon alone, the Direct3D qualities disabled.
case_nt40_6() {
    begin_case nt40 6
    start_velkari
    wait_running
    wait_icons "$IDI_OGL_OFF"

    e2e_click_icon $IDI_OGL_OFF 1
    wait_icon_turns $IDI_OGL_OFF $IDI_OGL_ON ""
    expect_values ogl "$OGL_SWITCH" "$OGL_SWITCH_ON" \
        ogl "$OGL_QUALITY" "$OGL_QUALITY_DEFAULT" \
        d3d "$D3D_SWITCH" "$D3D_SWITCH_OFF" \
        d3d "$D3D_ENABLE" "$D3D_ENABLE_OFF"

    open_dialog $IDI_OGL_ON $IDD_SETTINGS_GEN6
    expect_radios $IDC_QUALITY_1 "${OGL_RADIOS[@]}"
    local id
    for id in "${D3D_RADIOS_GEN6[@]}"; do
        expect_enabled "$id" 0
    done
    expect_radios "" "${D3D_RADIOS_GEN6[@]}"
    e2e_click_control "$DIALOG" $IDC_QUALITY_2
    e2e_poll 5 "the OpenGL quality" reg_is "$OGL_KEY" "$OGL_QUALITY" 2
    exercise_autostart
    # Clicking elsewhere takes the activation away and closes the dialog.
    e2e_click 200 200 1
    dialog_closed
    wait_icons "$IDI_OGL_ON"
    quit_with $IDI_OGL_ON $IDD_SETTINGS_GEN6 "$IDNO"
}

# --- the mode band: generations 12, 21 and 23 ----------------------------------------------

# cycle_modes FROM COUNT: COUNT left clicks, each one mode further, on icon and in values.
cycle_modes() {
    local mode=$1 count=$2 next
    for ((i = 0; i < count; i++)); do
        next=$(((mode + 1) % 4))
        e2e_click_icon "${MODE_ICON[$mode]}" 1
        wait_icon_turns "${MODE_ICON[$mode]}" "${MODE_ICON[$next]}" ""
        expect_mode_values "$next"
        mode=$next
    done
}

# choose_mode MODE: the mode's radio button in the dialog; the icon follows at once.
choose_mode() {
    local mode=$1 previous=$2
    e2e_click_control "$DIALOG" $((IDC_QUALITY_0 + mode))
    expect_radios $((IDC_QUALITY_0 + mode)) "${MODE_RADIOS[@]}"
    wait_icon_turns "${MODE_ICON[$previous]}" "${MODE_ICON[$mode]}" ""
    expect_mode_values "$mode"
}

# Windows 2000, generation 21: a full round of modes from no anti-aliasing.
case_win2k_21() {
    begin_case win2k 21
    start_velkari
    wait_running
    wait_icons "$IDI_MODE_NONE"
    cycle_modes 0 4

    open_dialog $IDI_MODE_NONE $IDD_SETTINGS_MODES
    expect_radios $IDC_QUALITY_0 "${MODE_RADIOS[@]}"
    expect_enabled $IDC_QUALITY_3 1
    choose_mode 2 0
    exercise_autostart
    # A second right click while it is open (Wine's task bar takes no activation, so the dialog
    # stays open through the click): it opens afresh, the first one gone, none left hidden.
    local first=$DIALOG
    open_dialog $IDI_MODE_4X $IDD_SETTINGS_MODES
    e2e_window_gone "$first" || e2e_fail "the first dialog $first is still there, hidden"
    expect_radios $IDC_QUALITY_2 "${MODE_RADIOS[@]}"
    e2e_click 200 200 1
    dialog_closed
    quit_with $IDI_MODE_4X $IDD_SETTINGS_MODES "$IDNO"
}

# Windows XP, generation 12, starting in Quincunx as the driver left it.
case_winxp_12() {
    begin_case winxp 12
    preset_d3d "$D3D_SWITCH" "$D3D_SWITCH_ON"
    preset_d3d "$D3D_QUALITY" "$(mode_d3d_quality 3)"
    preset_ogl "$OGL_MODE" "$(mode_ogl_mode 3)"
    start_velkari
    wait_running
    wait_icons "$IDI_MODE_QUINCUNX"
    cycle_modes 3 1

    open_dialog $IDI_MODE_NONE $IDD_SETTINGS_MODES
    expect_radios $IDC_QUALITY_0 "${MODE_RADIOS[@]}"
    choose_mode 3 0
    press_escape_and_enter
    exercise_autostart
    quit_but_no
    wait_icons "$IDI_MODE_QUINCUNX"
    quit_with $IDI_MODE_QUINCUNX $IDD_SETTINGS_MODES "$IDYES"
}

# Windows XP, generation 23: the values with numbered names, in the live adapter's video key
# listed between a mirror driver's and another maker's adapter's, with the key of the card it
# replaced listed last, which names the driver too: those stay as they were.
case_winxp_23() {
    begin_case winxp 23 --display "RDPDD Chained DD:RDPDD" --display-after "Matrox Millennium G450" \
        --stale-after "NVIDIA GeForce2 MX/MX 400"
    start_velkari
    wait_running
    wait_icons "$IDI_MODE_NONE"
    cycle_modes 0 2
    expect_others_untouched

    open_dialog $IDI_MODE_4X $IDD_SETTINGS_MODES
    expect_radios $IDC_QUALITY_2 "${MODE_RADIOS[@]}"
    choose_mode 1 2
    exercise_autostart
    e2e_click 200 200 1
    dialog_closed
    quit_with $IDI_MODE_2X $IDD_SETTINGS_MODES "$IDNO"
}

# --- the poll and the refusals -------------------------------------------------------------

# Another program changes the driver's values; the icons show the change after the poll,
# which a WM_TIMER with id 1 stands in for: the mode icon on Windows 98 with generation 12,
# then the two switch icons on Windows 2000 with generation 6.
case_poll() {
    begin_case win98 12
    start_velkari
    wait_running
    wait_icons "$IDI_MODE_NONE"
    preset_d3d "$D3D_SWITCH" "$D3D_SWITCH_ON"
    preset_d3d "$D3D_QUALITY" "$(mode_d3d_quality 2)"
    # Without the poll nothing reads the registry again.
    icons_stay "$IDI_MODE_NONE"
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    wait_icon_turns $IDI_MODE_NONE $IDI_MODE_4X ""
    # Off again from elsewhere, and the next poll.
    preset_d3d "$D3D_SWITCH" "$D3D_SWITCH_OFF"
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    wait_icon_turns $IDI_MODE_4X $IDI_MODE_NONE ""
    # A closed hidden window ends the program like its quit command.
    e2e_helper post "$HIDDEN_CLASS" "$WM_CLOSE" 0 0
    e2e_wait_exit 0
    wait_icons ""

    install_driver win2k --generation 6
    start_velkari
    wait_running
    wait_icons "$IDI_D3D_OFF $IDI_OGL_OFF"
    preset_d3d "$D3D_SWITCH" "$D3D_SWITCH_ON"
    preset_ogl_switch "$OGL_SWITCH_ON"
    icons_stay "$IDI_D3D_OFF $IDI_OGL_OFF"
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    wait_icons "$IDI_OGL_ON $IDI_D3D_ON"
    # Each icon in its place: the Direct3D one where it was, the OpenGL one where it was.
    preset_d3d "$D3D_SWITCH" "$D3D_SWITCH_OFF"
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    wait_icon_turns $IDI_D3D_ON $IDI_D3D_OFF "$IDI_OGL_ON"
    preset_ogl_switch "$OGL_SWITCH_OFF"
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    wait_icon_turns $IDI_OGL_ON $IDI_OGL_OFF "$IDI_D3D_OFF"
    e2e_helper post "$HIDDEN_CLASS" "$WM_CLOSE" 0 0
    e2e_wait_exit 0
    wait_icons ""
}

# Changes made elsewhere after the icons were drawn, and a click before the next poll comes:
# the click keeps what was changed and the icons show the registry, not what they showed. A
# first change shown by a posted poll proves that poll handled, and the poll re-arms the
# timer, so the next one is a minute away; the icons still as drawn just before the click show
# that it has not come. The switch band on Windows 98 with generation 6, then the mode band on
# Windows 2000 with generation 21.
case_elsewhere() {
    begin_case win98 6
    start_velkari
    wait_running
    wait_icons "$IDI_D3D_OFF $IDI_OGL_OFF"
    preset_d3d "$D3D_SWITCH" 8
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    local polled=$SECONDS
    wait_icon_turns $IDI_D3D_OFF $IDI_D3D_ON "$IDI_OGL_OFF"
    preset_ogl_switch 1
    icons_stay "$IDI_D3D_ON $IDI_OGL_OFF"
    e2e_click_icon $IDI_D3D_ON 1
    e2e_log "clicked $((SECONDS - polled)) s after the poll was posted"
    wait_icons "$IDI_D3D_OFF $IDI_OGL_ON"
    expect_values d3d "$D3D_SWITCH" 0 \
        d3d "$D3D_ENABLE" 0 \
        ogl "$OGL_SWITCH" 1
    e2e_helper post "$HIDDEN_CLASS" "$WM_CLOSE" 0 0
    e2e_wait_exit 0
    wait_icons ""

    install_driver win2k --generation 21
    start_velkari
    wait_running
    wait_icons "$IDI_MODE_NONE"
    preset_d3d "$D3D_SWITCH" 4
    preset_d3d "$D3D_QUALITY" 1 # 2x
    e2e_helper post "$HIDDEN_CLASS" "$WM_TIMER" 1 0
    polled=$SECONDS
    wait_icon_turns $IDI_MODE_NONE $IDI_MODE_2X ""
    preset_d3d "$D3D_QUALITY" 3 # 4x
    icons_stay "$IDI_MODE_2X"
    e2e_click_icon $IDI_MODE_2X 1
    e2e_log "clicked $((SECONDS - polled)) s after the poll was posted"
    wait_icon_turns $IDI_MODE_2X $IDI_MODE_QUINCUNX ""
    expect_mode_values 3
    # A second click before any poll steps on from what the first one stored.
    e2e_click_icon $IDI_MODE_QUINCUNX 1
    wait_icon_turns $IDI_MODE_QUINCUNX $IDI_MODE_NONE ""
    expect_mode_values 0
    e2e_helper post "$HIDDEN_CLASS" "$WM_CLOSE" 0 0
    e2e_wait_exit 0
    wait_icons ""
}

# A program started before the notification area exists gets its icons when the task bar
# appears. Nothing of Wine runs when the program starts, so the desktop and its task bar come
# up after it; the task bar is then made to know none of its icons, as one made anew would
# not, and announces itself with "TaskbarCreated" as the Windows shell does (Wine's does not,
# so the helper sends it). The icon shows once, and the program quits as usual.
case_late_taskbar() {
    e2e_prepare_desktop
    read_program_facts
    e2e_helper reg-delete "$RUN_KEY" "$RUN_VALUE"
    install_driver win98 --generation 12 # display class keys, which outlast the wineserver
    wineserver -k
    wineserver -w
    start_velkari
    e2e_wait_desktop
    wait_running
    e2e_log "task bar up; $(e2e_helper tray-forget "$HIDDEN_CLASS" "$TRAYID_MODE" | tr '\t\n' '  ')"
    wait_icons ""
    e2e_helper broadcast TaskbarCreated
    wait_icons "$IDI_MODE_NONE"
    e2e_helper post "$HIDDEN_CLASS" "$WM_CLOSE" 0 0
    e2e_wait_exit 0
    wait_icons ""
}

# No settings keys, then a driver too old, then on NT no NVIDIA device but another maker's, then
# an NVIDIA card swapped away: each time the error box, exit code -1 and no icon (the first two
# with the start-with-Windows entry deleted), and no value of the driver's written.
case_refusal() {
    e2e_start_desktop
    wine "$SIMDRIVER" remove >>"$E2E_OUT/simdriver.log" 2>&1 || e2e_fail "simdriver remove failed"
    wine "$SIMDRIVER" set-version Velkari.exe win98 >>"$E2E_OUT/simdriver.log" 2>&1
    e2e_helper reg-set "$RUN_KEY" "$RUN_VALUE" sz "$(e2e_winpath "$VELKARI_EXE")"
    start_velkari
    wait_running
    e2e_message_box "$PID" Velkari "$NO_SETTINGS_TEXT" "$IDOK"
    e2e_wait_exit -1
    expect_no_autostart
    wait_icons ""

    install_driver win2k --generation 4
    e2e_helper reg-set "$RUN_KEY" "$RUN_VALUE" sz "$(e2e_winpath "$VELKARI_EXE")"
    start_velkari
    wait_running
    e2e_message_box "$PID" Velkari "$WRONG_DRIVER_TEXT" "$IDOK"
    e2e_wait_exit -1
    expect_no_autostart
    wait_icons ""

    # Windows XP without an NVIDIA driver, another maker's adapter listed last.
    install_driver winxp --no-adapter --no-file --display-after "Matrox Millennium G450"
    start_velkari
    wait_running
    e2e_message_box "$PID" Velkari "$NO_SETTINGS_TEXT" "$IDOK"
    e2e_wait_exit -1
    expect_others_untouched
    wait_icons ""

    # The NVIDIA card swapped for another maker's, the driver's key and file left behind: the
    # device map names the new card's key alone.
    install_driver winxp --no-adapter --stale "NVIDIA GeForce4 Ti 4600" \
        --display-after "ATI RADEON 9200:ati2dvag"
    start_velkari
    wait_running
    e2e_message_box "$PID" Velkari "$NO_SETTINGS_TEXT" "$IDOK"
    e2e_wait_exit -1
    expect_others_untouched
    wait_icons ""
}

function=case_${case//-/_}
declare -F "$function" >/dev/null || e2e_fail "unknown case $case"
"$function"
