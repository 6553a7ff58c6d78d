# Velkari in the desktop kit (sourced after desktop.sh), as the run command, the picture scripts
# and the end-to-end cases meet it: the program's icons, texts and dialogs by name, the
# simulated driver laid out by its kit (which tells its keys, value names and numbers), and the
# program started and waited for.

VELKARI_EXE=$E2E_BUILD/Velkari.exe
SIMDRIVER=$E2E_BUILD/simdriver.exe
# The program's resource and control ids by name, read from its own header; the Direct3D
# qualities between the first and the last follow on from the first, as in its dialogs.
while read -r _ name value; do
    printf -v "$name" '%d' "$value"
done < <(grep -E '^#define ID[IDC]_[A-Z0-9_]+ -?[0-9]+$' "$E2E_ROOT/src/resources/resource_ids.h")
for n in 1 2 3 4 5 6; do
    printf -v "IDC_D3D_QUALITY_$n" '%d' $((IDC_D3D_QUALITY_0 + n))
done
# The messages, as the system defines them.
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
IDOK=1
IDYES=6
IDNO=7

# read_facts WHAT OUTPUT: sets a variable for each NAME=value line a kit program printed.
read_facts() {
    local name value
    while IFS='=' read -r name value; do
        [[ $name =~ ^[A-Z][A-Z0-9_]*$ ]] || e2e_fail "$1 printed \"$name=$value\""
        printf -v "$name" '%s' "$value"
    done <<<"$2"
}

# --- the simulated machine -----------------------------------------------------------------

# install_driver OS [simdriver install options]: the driver's keys and file for that Windows
# version (--generation G or --fourth N picks the driver file's version), which Wine then
# reports to Velkari.exe. What the kit laid out comes back as variables: OS, DRIVER_KIND (9x
# or nt), GENERATION, TYPE (dword or binary), the keys D3D_KEY and OGL_KEY (one key on NT; none
# with --no-adapter), the other display devices' video keys DISPLAY_KEYS and the stale ones
# STALE_KEYS, the value names D3D_SWITCH, D3D_ENABLE, D3D_QUALITY, OGL_SWITCH, OGL_QUALITY,
# OGL_MODE, and the numbers the driver stores (D3D_SWITCH_ON, ..., MODE_D3D_QUALITY: see
# simdriver's usage).
install_driver() {
    local out
    out=$(wine "$SIMDRIVER" install --os "$1" --for Velkari.exe --print "${@:2}" \
        2>>"$E2E_OUT/simdriver.log" | tr -d '\r') ||
        e2e_fail "simdriver install failed: $(tail -n 2 "$E2E_OUT/simdriver.log")"
    printf '%s\n' "$out" >>"$E2E_OUT/simdriver.log"
    D3D_KEY= OGL_KEY=
    read_facts simdriver "$out"
    [ -n "$D3D_KEY" ] && [ -n "$OGL_KEY" ] || [[ " $* " == *" --no-adapter "* ]] ||
        e2e_fail "simdriver named no keys: $out"
    e2e_log "driver: $OS, generation $GENERATION; Direct3D key ${D3D_KEY:-none}; OpenGL key ${OGL_KEY:-none}"
}

# --- the program ---------------------------------------------------------------------------

start_velkari() {
    e2e_start_program "$VELKARI_EXE"
}

# read_program_facts: the program's facts as the tests know them (e2e_helper program-facts),
# read once Wine runs in the test's prefix: its tray ids TRAYID_*, callback messages TRAYMSG_*
# and tooltips TRAYTIP_*, the texts of its boxes NO_SETTINGS_TEXT, WRONG_DRIVER_TEXT,
# QUIT_QUESTION, KEEP_QUESTION and ABOUT_TEXT (with ABOUT_FIRST and ABOUT_LAST, its first and
# last line), its start-with-Windows entry RUN_KEY and RUN_VALUE, and its hidden window's class
# HIDDEN_CLASS. Texts keep their line feeds escaped as \n, as the helper writes every text.
read_program_facts() {
    [ -z "${RUN_KEY:-}" ] || return 0
    read_facts e2e_helper "$(e2e_helper program-facts)"
    ABOUT_FIRST=${ABOUT_TEXT%%\\n*}
    ABOUT_LAST=${ABOUT_TEXT##*\\n}
}
# The desktop kit calls this once the desktop is up, before anything asks for a fact. Each
# program that joins the desktop writes the device map anew as it starts: the kit's keeper
# enters the simulated driver's entries again before the program reads them (it ends with the
# prefix's wineserver).
e2e_on_desktop() {
    read_program_facts
    wine "$SIMDRIVER" keep-device-map >>"$E2E_OUT/simdriver.log" 2>&1 &
}

# wait_running: the hidden window is there; PID is Velkari's Windows process id.
wait_running() {
    read_program_facts
    e2e_poll "$E2E_POLL_SECONDS" "Velkari's hidden window" has_hidden_window
}
has_hidden_window() {
    PID=$(e2e_windows_pid "$HIDDEN_CLASS")
    [ -n "$PID" ]
}

# wait_icons "ID...": exactly these of the program's icons show, in any order.
wait_icons() { e2e_wait_icons "$VELKARI_EXE" "$(sorted "$1")" "${STATE_ICONS[@]}"; }
sorted() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -n | paste -sd' '; }

# driver_values: every anti-aliasing value of the driver's format for this platform family
# and generation, one "NAME VALUE" line each (VALUE a number, or "absent").
driver_values() {
    local entry var pairs=() names=() i have
    for entry in "D3D_KEY:$D3D_SWITCH" "D3D_KEY:$D3D_ENABLE" "D3D_KEY:$D3D_QUALITY" \
        "OGL_KEY:$OGL_SWITCH" "OGL_KEY:$OGL_QUALITY" "OGL_KEY:$OGL_MODE"; do
        var=${entry%%:*}
        pairs+=("${!var}" "${entry#*:}")
        names+=("${entry#*:}")
    done
    e2e_reg "${pairs[@]}"
    for i in "${!names[@]}"; do
        have=${E2E_REGS[i]}
        if [ "$have" = missing ]; then
            printf '%s absent\n' "${names[i]}"
        elif [ "${#have}" -eq $((${#TYPE} + 9)) ]; then
            local hex=${have#* }
            # Stored least significant byte first.
            local number=$((16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}))
            if ((number < 65536)); then
                printf '%s %d\n' "${names[i]}" "$number"
            else
                printf '%s 0x%08X\n' "${names[i]}" "$number"
            fi
        else
            printf '%s %s\n' "${names[i]}" "$have"
        fi
    done
}
