# Velkari's end-to-end checks and the steps a user takes (sourced after lib.sh): the driver's
# values as the cases set and expect them, the icons, dialogs and quit.
source "$E2E_ROOT/tools/lib/desktop/program.sh"

# Values as the driver would have left them before Velkari starts.
# preset KEY NAME NUMBER: the number in 4 bytes, of the type the driver's format uses.
preset() {
    local data=$3
    [ "$TYPE" = binary ] && data=$(e2e_dword_hex "$3")
    e2e_helper reg-set "$1" "$2" "$TYPE" "$data"
}
preset_d3d() { preset "$D3D_KEY" "$1" "$2"; }
preset_ogl() { preset "$OGL_KEY" "$1" "$2"; }
preset_ogl_switch() { preset "$OGL_KEY" "$OGL_SWITCH" "$1"; }

# reg_is KEY VALUE NUMBER: the value holds NUMBER with the type of the driver's format.
reg_is() { e2e_reg "$1" "$2" && [ "$E2E_REG" = "$TYPE $(e2e_dword_hex "$3")" ]; }

# expect_values d3d|ogl VALUE NUMBER [d3d|ogl VALUE NUMBER...]: the driver's values, read together.
expect_values() {
    local args=() key
    while [ $# -ge 3 ]; do
        key=$D3D_KEY
        [ "$1" = ogl ] && key=$OGL_KEY
        args+=("$key" "$2" "$TYPE" "$3")
        shift 3
    done
    e2e_expect_reg "${args[@]}"
}
expect_d3d() { expect_values d3d "$1" "$2"; }
expect_ogl() { expect_values ogl "$1" "$2"; }
expect_ogl_switch() { expect_values ogl "$OGL_SWITCH" "$1"; }

# The numbers a mode stores from generation 12 on, as the kit tells them.
mode_d3d_quality() {
    local numbers=($MODE_D3D_QUALITY)
    echo "${numbers[$1]}"
}
mode_ogl_mode() {
    local numbers=($MODE_OGL_MODE)
    echo "${numbers[$1]}"
}
# The driver's values of a mode: switch, companion, quality, mode.
expect_mode_values() {
    local mode=$1 switch=$D3D_SWITCH_OFF enable=$D3D_ENABLE_OFF
    if [ "$mode" -ne 0 ]; then
        switch=$D3D_SWITCH_ON enable=$D3D_ENABLE_ON
    fi
    expect_values d3d "$D3D_SWITCH" "$switch" d3d "$D3D_ENABLE" "$enable" \
        d3d "$D3D_QUALITY" "$(mode_d3d_quality "$mode")" ogl "$OGL_MODE" "$(mode_ogl_mode "$mode")"
}
MODE_ICON=("$IDI_MODE_NONE" "$IDI_MODE_2X" "$IDI_MODE_4X" "$IDI_MODE_QUINCUNX")

# The other display devices' and the stale video keys hold none of the driver's values (read
# at once).
expect_others_untouched() {
    local key name pairs=() i
    for key in $DISPLAY_KEYS $STALE_KEYS; do
        for name in "$D3D_SWITCH" "$D3D_ENABLE" "$D3D_QUALITY" "$OGL_MODE"; do
            pairs+=("$key" "$name")
        done
    done
    [ ${#pairs[@]} -gt 0 ] || e2e_fail "the layout has no other video key"
    e2e_reg "${pairs[@]}"
    for i in "${!E2E_REGS[@]}"; do
        [ "${E2E_REGS[i]}" = missing ] ||
            e2e_fail "${pairs[2 * i]}\\${pairs[2 * i + 1]} is \"${E2E_REGS[i]}\", expected no value"
    done
}

# --- the program ---------------------------------------------------------------------------

# icons_stay "ID...": these icons show, and every look for E2E_STEADY_SECONDS after shows
# them still: what a case shows this way must change only when asked. A program that reads the
# registry again each second, unasked, shows a change made meanwhile within the first of them
# (a look takes well under a second). Looks that get no answer (a task bar being drawn) prove
# nothing and are skipped.
E2E_STEADY_SECONDS=${E2E_STEADY_SECONDS:-2}
icons_stay() {
    local wanted
    wanted=$(sorted "$1")
    wait_icons "$wanted"
    local now=${EPOCHREALTIME/./} looks=0
    local until=$((now + E2E_STEADY_SECONDS * 1000000)) deadline=$((SECONDS + E2E_POLL_SECONDS))
    while true; do
        if e2e_icons_are "$VELKARI_EXE" "$wanted" "${STATE_ICONS[@]}"; then
            looks=$((looks + 1))
            ((${EPOCHREALTIME/./} < until)) || break
        elif [[ $E2E_LAST_ICONS != "no answer"* ]]; then
            e2e_fail "task bar shows icons [$E2E_LAST_ICONS] after $looks looks at [$wanted]," \
                "which were to stay for ${E2E_STEADY_SECONDS}s"
        elif [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "no look at the task bar for ${E2E_POLL_SECONDS}s: $E2E_LAST_ICONS"
        fi
        sleep 0.2
    done
    e2e_log "icons [$wanted] stayed for ${E2E_STEADY_SECONDS}s, $looks looks"
}

# An icon's picture changes from OLD to NEW in the same place of the task bar.
wait_icon_turns() {
    local old=$1 new=$2 others=$3
    local x=${E2E_ICON_X[$old]} y=${E2E_ICON_Y[$old]}
    wait_icons "$(sorted "$new $others")"
    [ "${E2E_ICON_X[$new]},${E2E_ICON_Y[$new]}" = "$x,$y" ] ||
        e2e_fail "icon $new shows at ${E2E_ICON_X[$new]},${E2E_ICON_Y[$new]}, not in the place" \
            "of icon $old ($x,$y)"
}

# open_dialog ICON TEMPLATE: a right click on the icon opens the settings dialog of that
# template above the cursor; DIALOG is its handle.
open_dialog() {
    e2e_click_icon "$1" 3
    e2e_wait_window "$PID" '#32770' ""
    DIALOG=${E2E_WINDOW[1]}
    e2e_expect_template "$DIALOG" "$VELKARI_EXE" "$2"
    e2e_expect_above_cursor
    e2e_log "dialog $2 at ${E2E_WINDOW[5]},${E2E_WINDOW[6]}"
}

dialog_closed() { e2e_wait_no_window "$PID" '#32770' ""; }

# expect_radios "CHECKED" ID...: among the radio buttons listed, exactly those CHECKED are.
expect_radios() {
    local checked=" $1 " id states=()
    shift
    for id in "$@"; do
        [[ $checked == *" $id "* ]] && states+=("$id" 1) || states+=("$id" 0)
    done
    e2e_wait_check "$DIALOG" "${states[@]}"
}

# expect_enabled ID STATE
expect_enabled() {
    e2e_control "$DIALOG" "$1"
    [ "${E2E_CONTROL[11]}" = "$2" ] || e2e_fail "control $1 enabled state ${E2E_CONTROL[11]}, expected $2"
}

# The start-with-Windows entry: the full path of the running program, as REG_SZ.
expect_autostart() {
    local record want
    record=$(e2e_helper reg-get "$RUN_KEY" "$RUN_VALUE")
    want=$(e2e_winpath "$VELKARI_EXE")
    local fields
    e2e_split fields "$record"
    [ "${fields[0]}" = value ] && [ "${fields[1]}" = sz ] && [ "${fields[4]:-}" = "$want" ] &&
        [ "${fields[2]}" -eq $((${#want} + 1)) ] ||
        e2e_fail "Run value is \"$record\", expected REG_SZ \"$want\""
}
expect_no_autostart() { e2e_expect_reg_missing "$RUN_KEY" "$RUN_VALUE"; }
autostart_is() { e2e_reg "$RUN_KEY" "$RUN_VALUE" && [ "$E2E_REG" != missing ]; }
autostart_gone() { ! autostart_is; }

# Esc and Enter leave the dialog open: the clicks that follow them (the keys are handled in
# the order they come) still find it.
press_escape_and_enter() {
    xdotool key Escape
    xdotool key Return
}

# Ticks and clears "Load in Tray at startup", then ticks it again: the entry follows at once.
exercise_autostart() {
    e2e_wait_check "$DIALOG" "$IDC_AUTOSTART" 0
    e2e_click_control "$DIALOG" "$IDC_AUTOSTART"
    e2e_wait_check "$DIALOG" "$IDC_AUTOSTART" 1
    e2e_poll "$E2E_POLL_SECONDS" "the start-with-Windows entry" autostart_is
    expect_autostart
    e2e_click_control "$DIALOG" "$IDC_AUTOSTART"
    e2e_wait_check "$DIALOG" "$IDC_AUTOSTART" 0
    e2e_poll "$E2E_POLL_SECONDS" "the start-with-Windows entry to go" autostart_gone
    e2e_click_control "$DIALOG" "$IDC_AUTOSTART"
    e2e_wait_check "$DIALOG" "$IDC_AUTOSTART" 1
    e2e_poll "$E2E_POLL_SECONDS" "the start-with-Windows entry" autostart_is
}

# The About box opens, which ends the dialog: it hides at once, and is destroyed once the box
# is answered; OK closes the box and the program runs on.
check_about() {
    e2e_click_control "$DIALOG" "$IDC_ABOUT"
    e2e_wait_window "$PID" '#32770' Velkari
    local box=${E2E_WINDOW[1]} shown
    e2e_poll "$E2E_POLL_SECONDS" "the dialog to hide behind the About box" \
        e2e_window_hidden "$DIALOG"
    shown=$(e2e_helper controls "$box" | awk -F'\t' '$3 == "Static" && $4 != "" {print $4}')
    [[ $shown == "$ABOUT_FIRST\\n"*"\\n$ABOUT_LAST" ]] || e2e_fail "About box says \"$shown\""
    [ "$(grep -o '\\n' <<<"$shown" | wc -l)" -eq 7 ] || e2e_fail "About box has not 8 lines: $shown"
    e2e_click_control "$box" "$IDOK"
    e2e_poll "$E2E_POLL_SECONDS" "the About box to close" e2e_window_gone "$box"
    dialog_closed
    e2e_program_running || e2e_fail "Velkari ended after its About box"
}

# quit_with ICON TEMPLATE KEEP: "Remove from Tray", Yes, then (the entry being there) KEEP as
# the answer to keeping it; the program ends with 0, its icons gone, the entry as answered.
quit_with() {
    local icon=$1 template=$2 keep=$3
    open_dialog "$icon" "$template"
    autostart_is || e2e_fail "the quit is meant to be asked about the entry"
    e2e_click_control "$DIALOG" "$IDC_REMOVE"
    e2e_message_box "$PID" Velkari "$QUIT_QUESTION" "$IDYES"
    e2e_message_box "$PID" Velkari "$KEEP_QUESTION" "$keep"
    e2e_wait_exit 0
    wait_icons ""
    if [ "$keep" = "$IDYES" ]; then expect_autostart; else expect_no_autostart; fi
}

# A No to "Remove from Tray" keeps the program running, its dialog closed.
quit_but_no() {
    e2e_click_control "$DIALOG" "$IDC_REMOVE"
    e2e_message_box "$PID" Velkari "$QUIT_QUESTION" "$IDNO"
    dialog_closed
    e2e_program_running || e2e_fail "Velkari ended after No"
}
