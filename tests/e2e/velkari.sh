# Velkari as the end-to-end scripts and the run command meet it (sourced after lib.sh): the
# simulated driver, the driver's value names for a platform family and generation, the
# program's icons, texts and dialogs, and the steps a user takes with them.

VELKARI_EXE=$E2E_BUILD/Velkari.exe
SIMDRIVER=$E2E_BUILD/simdriver.exe
# The program's resources and messages by name, as the system defines them.
IDI_D3D_OFF=102
IDI_OGL_OFF=103
IDI_OGL_ON=104
IDI_MODE_NONE=110
IDI_MODE_2X=111
IDI_MODE_4X=112
IDI_D3D_ON=113
IDI_MODE_QUINCUNX=114
IDD_SETTINGS_GEN6=104
IDD_SETTINGS_GEN5=105
IDD_SETTINGS_MODES=106
IDC_QUALITY_0=1000 IDC_QUALITY_1=1001 IDC_QUALITY_2=1002 IDC_QUALITY_3=1003
IDC_D3D_QUALITY_0=1004 IDC_D3D_QUALITY_1=1005 IDC_D3D_QUALITY_2=1006 IDC_D3D_QUALITY_3=1007
IDC_D3D_QUALITY_4=1008 IDC_D3D_QUALITY_5=1009 IDC_D3D_QUALITY_6=1010 IDC_D3D_QUALITY_7=1011
IDC_AUTOSTART=1012
IDC_ABOUT=1013
IDC_REMOVE=1014
TRAYID_MODE=2
WM_CLOSE=0x0010
WM_TIMER=0x0113
# The radio groups: the OpenGL qualities of generations 5 and 6, the Direct3D qualities of
# each (generation 5 lacks the last), the modes from generation 12 on.
OGL_RADIOS=("$IDC_QUALITY_0" "$IDC_QUALITY_1" "$IDC_QUALITY_2")
D3D_RADIOS_GEN6=("$IDC_D3D_QUALITY_0" "$IDC_D3D_QUALITY_1" "$IDC_D3D_QUALITY_2" "$IDC_D3D_QUALITY_3"
    "$IDC_D3D_QUALITY_4" "$IDC_D3D_QUALITY_5" "$IDC_D3D_QUALITY_6" "$IDC_D3D_QUALITY_7")
D3D_RADIOS_GEN5=("${D3D_RADIOS_GEN6[@]:0:7}")
MODE_RADIOS=("$IDC_QUALITY_0" "$IDC_QUALITY_1" "$IDC_QUALITY_2" "$IDC_QUALITY_3")
STATE_ICONS=("$IDI_D3D_OFF" "$IDI_OGL_OFF" "$IDI_OGL_ON" "$IDI_MODE_NONE" "$IDI_MODE_2X"
    "$IDI_MODE_4X" "$IDI_D3D_ON" "$IDI_MODE_QUINCUNX")
RUN_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
HIDDEN_CLASS="Mirrel Velkari"
ABOUT_FIRST="Velkari: Quick Antialias control for GeForce1/2/3 based cards."
ABOUT_LAST="for updates and more stuff."
QUIT_QUESTION="Are you sure you want to stop using Velkari?"
KEEP_QUESTION="Do you want Velkari to load in the Tray when Windows starts?"
NO_SETTINGS_TEXT="Couldn't find any valid information about antialiasing in the system.\\nIf you have just installed the drivers, please run a 3D application or the NVIDIA display properties from the control panel before running Velkari."
WRONG_DRIVER_TEXT="Wrong driver version. Only versions 5 and up are currently supported."
IDOK=1
IDYES=6
IDNO=7

# --- the simulated machine -----------------------------------------------------------------

# release_of GENERATION: a driver file's fourth version number in that generation.
release_of() {
    case $1 in
    4) echo 400 ;; 5) echo 500 ;; 6) echo 600 ;; 12) echo 1000 ;; 21) echo 2000 ;; 23) echo 2300 ;;
    *) e2e_fail "no driver release for generation $1" ;;
    esac
}

# generation_of RELEASE: the generation the program makes of a fourth version number.
generation_of() {
    local r=$(($1 / 100))
    if ((r > 22)); then echo 23; elif ((r > 19)); then echo 21; elif ((r > 9)); then echo 12
    elif ((r > 5)); then echo 6; else echo "$r"; fi
}

# install_driver OS GENERATION [simdriver options]: the driver's keys and file for that Windows
# version, which Wine then reports to Velkari.exe.
install_driver() {
    local os=$1 generation=$2
    shift 2
    install_driver_release "$os" "$(release_of "$generation")" "$@"
}

# install_driver_release OS RELEASE [simdriver options]: the same with the fourth number of the
# driver file's version. Sets the value names of the driver's format for that platform
# family and generation, and the keys that hold them.
install_driver_release() {
    local os=$1 release=$2
    shift 2
    OS=$os
    GENERATION=$(generation_of "$release")
    local option
    for option in "$@"; do
        # Without a readable version the program takes generation 12.
        case $option in --no-file | --no-version) GENERATION=12 ;; esac
    done
    local out
    out=$(wine "$SIMDRIVER" install --os "$os" --release "$release" --for Velkari.exe "$@" \
        2>>"$E2E_OUT/simdriver.log" | tr -d '\r') ||
        e2e_fail "simdriver install failed: $(tail -n 2 "$E2E_OUT/simdriver.log")"
    printf '%s\n' "$out" >>"$E2E_OUT/simdriver.log"
    D3D_KEY=$(sed -n 's/^Direct3D key: *//p' <<<"$out")
    OGL_KEY=$(sed -n 's/^OpenGL key: *//p' <<<"$out")
    [ -n "$D3D_KEY" ] && [ -n "$OGL_KEY" ] || e2e_fail "simdriver named no keys: $out"
    local p3 po
    case $os in
    win95 | win98 | winme) FAMILY=9x TYPE=dword p3= po= ;;
    *) FAMILY=nt TYPE=binary p3=D3d_ po=Ogl_ ;;
    esac
    if [ "$GENERATION" -ge 23 ]; then
        D3D_SWITCH=${p3}D3D_08285629
        D3D_QUALITY=${p3}D3D_70835937
        if [ "$FAMILY" = 9x ]; then D3D_ENABLE=D3D_00762911; else D3D_ENABLE=D3D_D3d_00762911; fi
    else
        D3D_SWITCH=${p3}ANTIALIASFORCEENABLE
        D3D_QUALITY=${p3}ANTIALIASQUALITY
        D3D_ENABLE=${p3}ANTIALIASENABLE
    fi
    OGL_SWITCH=${po}EnableFSAA
    OGL_QUALITY=${po}FSAAQuality
    OGL_MODE=${po}FSAAMode
    # On NT one key holds both APIs' values, the OpenGL switch included.
    if [ "$FAMILY" = nt ]; then OGL_SWITCH_KEY=$D3D_KEY; else OGL_SWITCH_KEY=$OGL_KEY; fi
    e2e_log "driver: $os, release $release (generation $GENERATION); Direct3D key $D3D_KEY;" \
        "OpenGL key $OGL_KEY"
}

# Values as the driver would have left them before Velkari starts.
# preset KEY NAME NUMBER: the number in 4 bytes, of the type the driver's format uses.
preset() {
    local data=$3
    [ "$TYPE" = binary ] && data=$(e2e_dword_hex "$3")
    e2e_helper reg-set "$1" "$2" "$TYPE" "$data"
}
preset_d3d() { preset "$D3D_KEY" "$1" "$2"; }
preset_ogl() { preset "$OGL_KEY" "$1" "$2"; }
preset_ogl_switch() { preset "$OGL_SWITCH_KEY" "$OGL_SWITCH" "$1"; }

# reg_is KEY VALUE NUMBER: the value holds NUMBER with the type of the driver's format.
reg_is() { [ "$(e2e_reg "$1" "$2")" = "$TYPE $(e2e_dword_hex "$3")" ]; }

expect_d3d() { e2e_expect_reg "$D3D_KEY" "$1" "$TYPE" "$2"; }
expect_ogl() { e2e_expect_reg "$OGL_KEY" "$1" "$TYPE" "$2"; }
expect_ogl_switch() { e2e_expect_reg "$OGL_SWITCH_KEY" "$OGL_SWITCH" "$TYPE" "$1"; }

# The driver's values of a mode, from generation 12 on: switch, companion, quality, mode.
GEN23_ON=0x57015990
GEN23_OFF=0x06326293
GEN23_ENABLE=0x34826659
expect_mode_values() {
    local mode=$1 on off enable
    case $GENERATION in
    12) on=4 off=0 enable=2 ;;
    21) on=4 off=0 enable=1 ;;
    *) on=$GEN23_ON off=$GEN23_OFF enable=$GEN23_ENABLE ;;
    esac
    local quality=(1 1 3 2) oglmode=(0 3 4 2)
    if [ "$mode" -eq 0 ]; then expect_d3d "$D3D_SWITCH" "$off"; else expect_d3d "$D3D_SWITCH" "$on"; fi
    expect_d3d "$D3D_ENABLE" "$enable"
    expect_d3d "$D3D_QUALITY" "${quality[$mode]}"
    expect_ogl "$OGL_MODE" "${oglmode[$mode]}"
}
MODE_ICON=("$IDI_MODE_NONE" "$IDI_MODE_2X" "$IDI_MODE_4X" "$IDI_MODE_QUINCUNX")

# --- the program ---------------------------------------------------------------------------

start_velkari() {
    e2e_start_program "$VELKARI_EXE"
}

# wait_running: the hidden window is there; PID is Velkari's Windows process id.
wait_running() {
    e2e_poll "$E2E_POLL_SECONDS" "Velkari's hidden window" has_hidden_window
}
has_hidden_window() {
    PID=$(e2e_windows_pid "$HIDDEN_CLASS")
    [ -n "$PID" ]
}

# wait_icons "ID...": exactly these of the program's icons show, in any order.
wait_icons() { e2e_wait_icons "$VELKARI_EXE" "$(sorted "$1")" "${STATE_ICONS[@]}"; }

# An icon's picture changes from OLD to NEW in the same place of the task bar.
wait_icon_turns() {
    local old=$1 new=$2 others=$3
    local x=${E2E_ICON_X[$old]} y=${E2E_ICON_Y[$old]}
    wait_icons "$(sorted "$new $others")"
    [ "${E2E_ICON_X[$new]},${E2E_ICON_Y[$new]}" = "$x,$y" ] ||
        e2e_fail "icon $new shows at ${E2E_ICON_X[$new]},${E2E_ICON_Y[$new]}, not in the place" \
            "of icon $old ($x,$y)"
}
sorted() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | paste -sd' '; }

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
    local checked=" $1 " id want
    shift
    for id in "$@"; do
        want=0
        [[ $checked == *" $id "* ]] && want=1
        e2e_wait_check "$DIALOG" "$id" "$want"
    done
}

# expect_enabled ID STATE
expect_enabled() {
    e2e_control "$DIALOG" "$1"
    [ "${E2E_CONTROL[11]}" = "$2" ] || e2e_fail "control $1 enabled state ${E2E_CONTROL[11]}, expected $2"
}

# The start-with-Windows entry: the full path of the running program, as REG_SZ.
expect_autostart() {
    local record want
    record=$(e2e_helper reg-get "$RUN_KEY" Velkari)
    want=$(e2e_winpath "$VELKARI_EXE")
    local fields
    e2e_split fields "$record"
    [ "${fields[0]}" = value ] && [ "${fields[1]}" = sz ] && [ "${fields[4]:-}" = "$want" ] &&
        [ "${fields[2]}" -eq $((${#want} + 1)) ] ||
        e2e_fail "Run value is \"$record\", expected REG_SZ \"$want\""
}
expect_no_autostart() { e2e_expect_reg_missing "$RUN_KEY" Velkari; }
autostart_is() { [ "$(e2e_reg "$RUN_KEY" Velkari)" != missing ]; }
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

# The About box opens, which ends the dialog; OK closes it and the program runs on.
check_about() {
    e2e_click_control "$DIALOG" "$IDC_ABOUT"
    e2e_wait_window "$PID" '#32770' Velkari
    local box=${E2E_WINDOW[1]} shown
    dialog_closed
    shown=$(e2e_helper controls "$box" | awk -F'\t' '$3 == "Static" && $4 != "" {print $4}')
    [[ $shown == "$ABOUT_FIRST\\n"*"\\n$ABOUT_LAST" ]] || e2e_fail "About box says \"$shown\""
    [ "$(grep -o '\\n' <<<"$shown" | wc -l)" -eq 7 ] || e2e_fail "About box has not 8 lines: $shown"
    e2e_click_control "$box" "$IDOK"
    e2e_poll "$E2E_POLL_SECONDS" "the About box to close" e2e_window_gone "$box"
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

# driver_values: every anti-aliasing value of the driver's format for this platform family
# and generation, one "NAME VALUE" line each (VALUE a number, or "absent").
driver_values() {
    local entry var key name have
    for entry in "D3D_KEY:$D3D_SWITCH" "D3D_KEY:$D3D_ENABLE" "D3D_KEY:$D3D_QUALITY" \
        "OGL_SWITCH_KEY:$OGL_SWITCH" "OGL_KEY:$OGL_QUALITY" "OGL_KEY:$OGL_MODE"; do
        var=${entry%%:*}
        key=${!var}
        name=${entry#*:}
        have=$(e2e_reg "$key" "$name")
        if [ "$have" = missing ]; then
            printf '%s absent\n' "$name"
        elif [ "${#have}" -eq $((${#TYPE} + 9)) ]; then
            local hex=${have#* }
            # Stored least significant byte first.
            local number=$((16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}))
            if ((number < 65536)); then
                printf '%s %d\n' "$name" "$number"
            else
                printf '%s 0x%08X\n' "$name" "$number"
            fi
        else
            printf '%s %s\n' "$name" "$have"
        fi
    done
}
