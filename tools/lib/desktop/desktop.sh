# The desktop kit's shell side (sourced, bash), shared by the run command, the picture scripts and
# the end-to-end cases: a Wine desktop with a task bar in a private prefix, a program started
# in it, its icons found on the screen by their pictures, clicks made with the X server's
# mouse, and answers read back through e2e_helper.exe.
#
# Every wait is a bounded poll. e2e_begin installs a trap that stops what the script started
# (the program, the desktop, the prefix's wineserver) however the script ends.

E2E_KIT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_ROOT=$(cd "$E2E_KIT/../../.." && pwd)
E2E_BUILD=${E2E_BUILD:-$E2E_ROOT/build/windows}
E2E_PREFIX=${E2E_PREFIX:-$E2E_BUILD/e2e-prefix}
E2E_HELPER=$E2E_BUILD/e2e_helper.exe
E2E_DESKTOP=velkari
E2E_DESKTOP_SIZE=${E2E_DESKTOP_SIZE:-1024x768}
E2E_POLL_SECONDS=${E2E_POLL_SECONDS:-60}
source "$E2E_KIT/../wine-env.sh"

E2E_NAME=
E2E_OUT=
E2E_PROGRAM_PID=
E2E_PROGRAM_EXIT=
E2E_EXPLORER_PID=
E2E_SHOT=

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

# e2e_begin NAME [DIR]: output directory (DIR, by default one of NAME in the build tree),
# environment, and the cleanup trap. The output of a run that failed is kept beside it, as
# DIR.failed, until the next failure: the run after it (a second run) does not wipe it.
e2e_begin() {
    E2E_NAME=$1
    E2E_OUT=${2:-$E2E_BUILD/e2e/$E2E_NAME}
    if [ -f "$E2E_OUT/failed" ]; then
        rm -rf "$E2E_OUT.failed"
        mv "$E2E_OUT" "$E2E_OUT.failed"
    fi
    rm -rf "$E2E_OUT"
    mkdir -p "$E2E_OUT"
    wine_env "$E2E_PREFIX"
    [ -n "${DISPLAY:-}" ] || e2e_fail "no X display; run under tools/lib/with-display.sh"
    [ -f "$E2E_HELPER" ] || e2e_fail "missing $E2E_HELPER; build the windows preset first"
    trap e2e_end EXIT
    # Interrupted or told to stop, the cleanup still runs.
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# Stops the program, the desktop and the prefix's wineserver. On failure the last screen is
# kept beside the test's other output.
e2e_end() {
    local status=$?
    trap - EXIT
    if [ "$status" -ne 0 ]; then
        touch "$E2E_OUT/failed"
    fi
    if [ "$status" -ne 0 ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$E2E_OUT/failure.png" 2>/dev/null &&
            e2e_log "screen at failure: $E2E_OUT/failure.png"
        e2e_helper windows >"$E2E_OUT/failure-windows.txt" 2>/dev/null || true
    fi
    WINEPREFIX=$E2E_PREFIX wineserver -k 2>/dev/null || true
    local pid
    for pid in $E2E_PROGRAM_PID $E2E_EXPLORER_PID $E2E_SERVER_PID; do
        # The wineserver took the Windows side down; these are our own launchers.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    WINEPREFIX=$E2E_PREFIX wineserver -w 2>/dev/null || true
    if [ "$status" -eq 0 ] && [ -z "${E2E_QUIET:-}" ]; then
        e2e_log "passed"
    fi
    exit "$status"
}

# A Windows path for a file of the build tree, through Wine's drive for the root.
e2e_winpath() { printf 'Z:%s' "${1//\//\\}"; }

# e2e_split ARRAY RECORD: the tab-separated fields of one record, empty ones kept (which
# read with a tab in IFS would drop).
e2e_split() {
    mapfile -t -d $'\t' "$1" < <(printf '%s' "$2")
}

# e2e_helper ARGS...: asks the helper in the desktop; its records on stdout without CRs, and
# its exit status. Once the desktop is up (e2e_serve), one helper process answers every
# question; before that, or when it has gone (the prefix's wineserver stopped), each question
# starts a helper of its own, as a question whose words hold a line feed does.
e2e_helper() {
    if e2e_serving && [[ $* != *$'\n'* ]]; then
        e2e_ask "$@"
        return
    fi
    wine "$E2E_HELPER" "$@" 2>>"$E2E_OUT/helper.log" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# e2e_serve: starts the helper that answers the questions from now on (e2e_helper serve),
# talking through two pipes in E2E_SERVER_DIR: the script holds the questions' pipe open both
# ways, so that a question to a helper that has ended is never a write with no reader.
E2E_SERVER_PID=
E2E_SERVER_DIR=
E2E_TO_SERVER=
E2E_FROM_SERVER=
e2e_serve() {
    e2e_serving && return 0
    E2E_SERVER_DIR=$E2E_OUT/helper-server
    rm -rf "$E2E_SERVER_DIR"
    mkdir -p "$E2E_SERVER_DIR"
    mkfifo "$E2E_SERVER_DIR/questions" "$E2E_SERVER_DIR/answers"
    exec {E2E_TO_SERVER}<>"$E2E_SERVER_DIR/questions"
    wine "$E2E_HELPER" serve <"$E2E_SERVER_DIR/questions" >"$E2E_SERVER_DIR/answers" \
        2>>"$E2E_OUT/helper.log" &
    E2E_SERVER_PID=$!
    exec {E2E_FROM_SERVER}<"$E2E_SERVER_DIR/answers"
}

# e2e_serving: the helper that e2e_serve started is still there.
e2e_serving() { [ -n "$E2E_SERVER_PID" ] && kill -0 "$E2E_SERVER_PID" 2>/dev/null; }

# e2e_ask ARGS...: one question to the helper that e2e_serve started, its answer's records on
# stdout, and its status. Questions asked side by side (a script's background job) take turns.
# A helper that gives no answer within E2E_POLL_SECONDS is stopped: status 2.
e2e_ask() {
    local line status=
    {
        flock 9
        printf '%s\n' "$#" "$@" >&"$E2E_TO_SERVER"
        while IFS= read -r -t "$E2E_POLL_SECONDS" -u "$E2E_FROM_SERVER" line; do
            line=${line%$'\r'}
            if [[ $line == served$'\t'* ]]; then
                status=${line#served$'\t'}
                break
            fi
            printf '%s\n' "$line"
        done
    } 9>"$E2E_SERVER_DIR/lock"
    [ -z "$status" ] || return "$status"
    # Its answer may still come: stopped, it can never be taken for a later question's.
    kill "$E2E_SERVER_PID" 2>/dev/null || true
    echo "e2e_helper: the helper that answers gave no answer to: $*" >>"$E2E_OUT/helper.log"
    return 2
}

# e2e_poll SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails the test with WHAT
# after SECONDS.
e2e_poll() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    while true; do
        if "$@"; then
            return 0
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "timed out after ${seconds}s waiting for: $what"
        fi
        sleep 0.2
    done
}

# --- the desktop ---------------------------------------------------------------------------

# e2e_start_desktop: the prefix (made on first use), a desktop named velkari with a task bar
# that every program of the prefix joins, and a wait until its notification area is up; then
# e2e_on_desktop, which a script that sources the kit may define (it does nothing here).
e2e_start_desktop() {
    e2e_prepare_desktop
    wine explorer "/desktop=$E2E_DESKTOP,$E2E_DESKTOP_SIZE" >"$E2E_OUT/explorer.log" 2>&1 &
    E2E_EXPLORER_PID=$!
    e2e_wait_desktop
    e2e_on_desktop
}
e2e_on_desktop() { :; }

# e2e_prepare_desktop: the prefix and its desktop settings, without starting the desktop: the
# first Windows program started afterwards brings it up.
e2e_prepare_desktop() {
    "$E2E_ROOT/tools/lib/wine-prefix.sh" "$E2E_PREFIX"
    if [ ! -f "$E2E_PREFIX/.e2e-desktop" ]; then
        local size=$E2E_DESKTOP_SIZE
        cat >"$E2E_OUT/desktop.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="$E2E_DESKTOP"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"$E2E_DESKTOP"="$size"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops\\$E2E_DESKTOP]
"EnableShell"=dword:00000001

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
        wine regedit /S "$(e2e_winpath "$E2E_OUT/desktop.reg")" >/dev/null 2>&1 ||
            e2e_fail "cannot set up the desktop in the prefix"
        touch "$E2E_PREFIX/.e2e-desktop"
    fi
}

# e2e_wait_desktop: until the desktop's task bar is up, and where the desktop lies. The
# desktop's X window, which bears its name once the explorer has made it, is waited for first,
# asking nothing of Wine: a Windows program that joins the desktop while it is being made (the
# helper asking for the task bar) can leave it with no X window, or with a task bar that never
# shows.
e2e_wait_desktop() {
    e2e_desktop_origin
    e2e_serve
    e2e_poll "$E2E_POLL_SECONDS" "the task bar" e2e_has_taskbar
}

# Each look is noted in taskbar.log: when, the helper's status and answer, and whether the
# desktop's launcher still runs.
E2E_TASKBAR=()
e2e_has_taskbar() {
    local record status=0
    record=$(e2e_helper find-window Shell_TrayWnd) || status=$?
    local launcher=
    [ -n "$E2E_EXPLORER_PID" ] && kill -0 "$E2E_EXPLORER_PID" 2>/dev/null && launcher=running
    printf '%s\t%s\t%s\t%s\n' "$(date +%T.%N)" "$status" "$record" "$launcher" \
        >>"$E2E_OUT/taskbar.log"
    [ "$status" -eq 0 ] || return 1
    [ -n "$record" ] || return 1
    e2e_split E2E_TASKBAR "$record"
    # window HWND PID CLASS TITLE LEFT TOP RIGHT BOTTOM STYLE EXSTYLE
    [ "${E2E_TASKBAR[8]}" -gt "${E2E_TASKBAR[6]}" ]
}

# Where the desktop's top-left corner lies on the X screen: Windows screen coordinates plus
# this offset are X root coordinates. E2E_X_DESKTOP is the desktop's X window.
E2E_X0=0
E2E_Y0=0
E2E_X_DESKTOP=
e2e_desktop_origin() {
    e2e_poll "$E2E_POLL_SECONDS" "the X window of the Wine desktop" e2e_find_x_desktop
}
# One look for it. The desktop's windows come and go meanwhile (a tooltip, a menu, a dialog),
# and xdotool ends on an X error when one of them vanishes while it walks the window tree: that
# look fails, and the next one walks the tree as it is then. X errors go to x.log.
e2e_find_x_desktop() {
    local id geometry
    id=$(xdotool search --name "^$E2E_DESKTOP - Wine desktop\$" 2>>"$E2E_OUT/x.log" |
        head -n 1) || return 1
    [ -n "$id" ] || return 1
    geometry=$(xwininfo -id "$id" 2>>"$E2E_OUT/x.log" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    [[ $geometry =~ ^-?[0-9]+\ -?[0-9]+$ ]] || return 1
    read -r E2E_X0 E2E_Y0 <<<"$geometry"
    E2E_X_DESKTOP=$id
}

# e2e_desktop_open: the desktop's X window is still there (closed, it ends the desktop).
e2e_desktop_open() { xwininfo -id "$E2E_X_DESKTOP" >/dev/null 2>&1; }

# --- the program ---------------------------------------------------------------------------

# e2e_start_program EXE: starts it in the desktop (its launcher's exit status is the
# program's exit code).
e2e_start_program() {
    E2E_PROGRAM_EXIT=
    wine "$1" >"$E2E_OUT/program.log" 2>&1 &
    E2E_PROGRAM_PID=$!
}

e2e_program_gone() { ! kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

# e2e_wait_exit EXPECTED: waits for the program to end and checks its exit code (the low
# byte that a Unix exit status keeps: -1 shows as 255).
e2e_wait_exit() {
    local expected=$(($1 & 255))
    e2e_poll "$E2E_POLL_SECONDS" "the program to end" e2e_program_gone
    local status=0
    wait "$E2E_PROGRAM_PID" || status=$?
    E2E_PROGRAM_PID=
    E2E_PROGRAM_EXIT=$status
    [ "$status" -eq "$expected" ] || e2e_fail "exit code $status, expected $expected"
    [ -n "${E2E_QUIET:-}" ] || e2e_log "ended with exit code $status"
}

e2e_program_running() { kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

# --- pictures ------------------------------------------------------------------------------

# e2e_screenshot [FILE]: the whole X screen as a binary PPM (FILE defaults to a scratch one).
e2e_screenshot() {
    E2E_SHOT=${1:-$E2E_OUT/screen.ppm}
    import -window root -depth 8 "ppm:$E2E_SHOT"
}

# e2e_save_png NAME [GEOMETRY]: keeps the last screenshot (or a crop WxH+X+Y of it) as a PNG.
e2e_save_png() {
    local out=$E2E_OUT/$1.png
    if [ -n "${2:-}" ]; then
        convert "$E2E_SHOT" -crop "$2" +repage "$out"
    else
        convert "$E2E_SHOT" "$out"
    fi
    printf '%s\n' "$out"
}

# e2e_icons MODULE ID...: takes a screenshot and lists, in E2E_LISTING, the icons of MODULE
# that show in the task bar, left to right, as "ID X Y" lines in X screen coordinates of
# their top-left pixel. Where a window (the dialog above the cursor, a tooltip) hides part of
# an icon, the part in view must match. Fails the test when the icons cannot be told. When
# there is no task bar to look in or the screenshot shows it blank (as one just made is until
# it is first drawn), "no icon" would be no answer: non-zero then, E2E_LISTING empty and the
# reason in E2E_NO_ANSWER.
E2E_LISTING=
E2E_NO_ANSWER=
e2e_icons() {
    local module=$1
    shift
    e2e_screenshot
    local raw status=0
    raw=$(e2e_helper find-icons "$(e2e_winpath "$E2E_SHOT")" "$(e2e_winpath "$module")" \
        --origin "$E2E_X0,$E2E_Y0" "$@") || status=$?
    E2E_LISTING=
    if [ "$status" -eq 5 ]; then
        E2E_NO_ANSWER=$(tail -n 1 "$E2E_OUT/helper.log")
        return 1
    fi
    [ "$status" -eq 0 ] || e2e_fail "cannot look for icons (e2e_helper status $status):" \
        "$(tail -n 3 "$E2E_OUT/helper.log")"
    E2E_LISTING=$(awk -F'\t' '$1 == "icon" {print $3, $2, $4}' <<<"$raw" | sort -n |
        awk '{print $2, $1, $3}')
}

# e2e_wait_icons MODULE "WANTED" ID...: polls until the task bar shows exactly the icons
# WANTED (ids in ascending order, blank separated; empty for none) among the ids listed,
# whatever their order on the screen.
# Leaves their positions in E2E_ICON_X/E2E_ICON_Y, indexed by id.
declare -A E2E_ICON_X E2E_ICON_Y
E2E_LAST_ICONS=
e2e_icons_are() {
    local module=$1 wanted=$2
    shift 2
    if ! e2e_icons "$module" "$@"; then
        E2E_LAST_ICONS="no answer: $E2E_NO_ANSWER"
        return 1
    fi
    local ids
    ids=$(sort -n <<<"$E2E_LISTING" | awk '{printf "%s%s", sep, $1; sep=" "}')
    E2E_LAST_ICONS=$ids
    [ "$ids" = "$wanted" ] || return 1
    E2E_ICON_X=()
    E2E_ICON_Y=()
    local id x y
    while read -r id x y; do
        [ -n "$id" ] || continue
        E2E_ICON_X[$id]=$x
        E2E_ICON_Y[$id]=$y
    done <<<"$E2E_LISTING"
}
e2e_wait_icons() {
    local module=$1 wanted=$2
    shift 2
    local deadline=$((SECONDS + E2E_POLL_SECONDS))
    until e2e_icons_are "$module" "$wanted" "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "task bar shows icons [$E2E_LAST_ICONS], expected [$wanted]"
        fi
        sleep 0.2
    done
}

# --- the mouse -----------------------------------------------------------------------------

# e2e_click X Y BUTTON: X screen coordinates; button 1 left, 3 right. Two clicks closer in
# time than the double-click interval (Wine's default 500 ms) would reach the program as a
# double click, which is not what a case means by two clicks: the second waits.
E2E_DOUBLE_CLICK_MS=${E2E_DOUBLE_CLICK_MS:-600}
E2E_LAST_CLICK_MS=0
e2e_click() {
    local wait=$((E2E_LAST_CLICK_MS + E2E_DOUBLE_CLICK_MS - $(date +%s%3N)))
    if ((wait > 0)); then
        sleep "$((wait / 1000)).$(printf '%03d' $((wait % 1000)))"
    fi
    xdotool mousemove "$1" "$2"
    xdotool click "$3"
    E2E_LAST_CLICK_MS=$(date +%s%3N)
}

# e2e_click_icon ID BUTTON: clicks the middle of an icon that e2e_wait_icons found.
e2e_click_icon() {
    local id=$1 half=$(($(e2e_icon_size) / 2))
    [ -n "${E2E_ICON_X[$id]:-}" ] || e2e_fail "icon $id is not on the screen"
    e2e_click $((E2E_ICON_X[$id] + half)) $((E2E_ICON_Y[$id] + half)) "$2"
}

E2E_ICON_SIZE=
e2e_icon_size() {
    if [ -z "$E2E_ICON_SIZE" ]; then
        E2E_ICON_SIZE=$(e2e_helper metrics | awk -F'\t' '{print $4}')
    fi
    printf '%s' "$E2E_ICON_SIZE"
}

# --- windows and dialogs -------------------------------------------------------------------

# e2e_list_windows [all]: the helper's records of the visible top-level windows (with "all",
# of every one, hidden or not), topmost first (see e2e_helper windows), in E2E_WINDOWS;
# non-zero when the helper did not answer.
E2E_WINDOWS=
e2e_list_windows() {
    E2E_WINDOWS=$(e2e_helper windows "$@") && return 0
    E2E_WINDOWS=
    return 1
}

# e2e_list_sees_taskbar: the last list holds the task bar. A check that a window is gone asks
# this first: a list proves a window absent only when it shows one that is there.
e2e_list_sees_taskbar() {
    awk -F'\t' '$1 == "window" && $4 == "Shell_TrayWnd" {found = 1} END {exit !found}' \
        <<<"$E2E_WINDOWS"
}

# e2e_listed HWND: the last list holds that window.
e2e_listed() {
    awk -F'\t' -v hwnd="$1" '$2 == hwnd {found = 1} END {exit !found}' <<<"$E2E_WINDOWS"
}

# e2e_windows_of PID CLASS [TITLE]: the records of the last list of a Windows process id with
# that class (and title, when given), one a line.
e2e_windows_of() {
    local pid=$1 class=$2
    if [ $# -ge 3 ]; then
        awk -F'\t' -v pid="$pid" -v class="$class" -v title="$3" \
            '$3 == pid && $4 == class && $5 == title' <<<"$E2E_WINDOWS"
    else
        awk -F'\t' -v pid="$pid" -v class="$class" '$3 == pid && $4 == class' <<<"$E2E_WINDOWS"
    fi
}

# e2e_windows_pid CLASS: the Windows process id that owns the top-level window of CLASS.
e2e_windows_pid() {
    e2e_helper find-window "$1" | awk -F'\t' '{print $3}'
}

# e2e_wait_window PID CLASS TITLE: polls for one such visible window; leaves its record's fields
# in E2E_WINDOW (0 kind, 1 handle, 2 pid, 3 class, 4 title, 5-8 rectangle, 9 style, 10 exstyle,
# 11 visible).
E2E_WINDOW=()
e2e_find_window() {
    e2e_list_windows || return 1
    local record
    record=$(e2e_windows_of "$@" | head -n 1)
    [ -n "$record" ] || return 1
    e2e_split E2E_WINDOW "$record"
}
e2e_wait_window() {
    e2e_poll "$E2E_POLL_SECONDS" "a window of class $2 titled \"$3\"" e2e_find_window "$@"
}
# e2e_no_window PID CLASS [TITLE]: no such window is there, shown or hidden: a window that
# ends is destroyed.
e2e_no_window() {
    e2e_list_windows all && e2e_list_sees_taskbar && [ -z "$(e2e_windows_of "$@")" ]
}
e2e_wait_no_window() {
    e2e_poll "$E2E_POLL_SECONDS" "the window of class $2 titled \"$3\" to close" e2e_no_window "$@"
}

# e2e_control HWND ID: one control's record fields in E2E_CONTROL (0 kind, 1 id, 2 class,
# 3 text, 4-7 rectangle, 8 style, 9 exstyle, 10 check state or -1, 11 enabled).
E2E_CONTROL=()
e2e_control() {
    local record
    record=$(e2e_helper controls "$1" | awk -F'\t' -v id="$2" '$2 == id' | head -n 1)
    [ -n "$record" ] || e2e_fail "window $1 has no control $2"
    e2e_split E2E_CONTROL "$record"
}

# e2e_click_control HWND ID: a left click in the middle of a control, as a user makes it: the
# pointer is there first, and it clicks once nothing covers the control there. The tooltip of
# the tray icon just clicked may lie over a dialog beside it for a few seconds, and a click on
# the tooltip takes the activation from the dialog; with the pointer off the icon, no tooltip
# comes after the look.
e2e_click_control() {
    e2e_control "$1" "$2"
    local x=$(((E2E_CONTROL[4] + E2E_CONTROL[6]) / 2))
    local y=$(((E2E_CONTROL[5] + E2E_CONTROL[7]) / 2))
    xdotool mousemove $((x + E2E_X0)) $((y + E2E_Y0))
    e2e_poll "$E2E_POLL_SECONDS" "control $2 of window $1 to be in view" e2e_in_view "$1" "$x" "$y"
    e2e_click $((x + E2E_X0)) $((y + E2E_Y0)) 1
}

# e2e_in_view HWND X Y: the topmost visible window at that point (Windows screen coordinates)
# is HWND.
e2e_in_view() {
    local top
    e2e_list_windows || return 1
    top=$(awk -F'\t' -v x="$2" -v y="$3" '
        $1 == "window" && x >= $6 && x < $8 && y >= $7 && y < $9 { print $2; exit }' <<<"$E2E_WINDOWS")
    [ "$top" = "$1" ]
}

# e2e_checks_are HWND ID STATE [ID STATE...]: each of those buttons has that check state (0, 1,
# 2), by one look at the window's controls.
e2e_checks_are() {
    local hwnd=$1 listing
    shift
    listing=$(e2e_helper controls "$hwnd") || return 1
    while [ $# -ge 2 ]; do
        awk -F'\t' -v id="$1" -v state="$2" '$2 == id && $11 == state {found = 1}
            END {exit !found}' <<<"$listing" || return 1
        shift 2
    done
}

# e2e_message_box PID TITLE TEXT BUTTON: waits for a message box of the process with that
# title, checks its text (line feeds written as \n), and answers it by clicking the button
# with that id (1 OK, 6 Yes, 7 No).
e2e_message_box() {
    local pid=$1 title=$2 text=$3 button=$4
    e2e_wait_window "$pid" '#32770' "$title"
    local box=${E2E_WINDOW[1]}
    local shown
    shown=$(e2e_helper controls "$box" | awk -F'\t' '$3 == "Static" && $4 != "" {print $4}')
    [ "$shown" = "$text" ] || e2e_fail "message box says \"$shown\", expected \"$text\""
    e2e_click_control "$box" "$button"
    e2e_poll "$E2E_POLL_SECONDS" "message box $box to close" e2e_window_gone "$box"
}
# e2e_window_gone HWND: the window is destroyed; e2e_window_hidden HWND: it does not show
# (hidden, or destroyed).
e2e_window_gone() { e2e_list_windows all && e2e_list_sees_taskbar && ! e2e_listed "$1"; }
e2e_window_hidden() { e2e_list_windows && e2e_list_sees_taskbar && ! e2e_listed "$1"; }

# --- the registry --------------------------------------------------------------------------

# e2e_reg KEY VALUE [KEY VALUE...]: E2E_REG is "TYPE HEX" of the value (hex bytes in stored
# order), or "missing" when the key is there without it; E2E_REGS holds one such answer for each
# pair, in order, all read in one question. A key that is not there, or no answer, fails the
# test: a value is missing only from a key that was seen.
E2E_REG=
E2E_REGS=()
e2e_reg() {
    local records record pair=0 type hex
    records=$(e2e_helper reg-get "$@") ||
        e2e_fail "cannot read $1\\$2: $(tail -n 2 "$E2E_OUT/helper.log")"
    E2E_REGS=()
    while IFS= read -r record; do
        case $record in
        value$'\t'*)
            IFS=$'\t' read -r _ type _ hex _ <<<"$record"
            E2E_REGS+=("$type $hex")
            ;;
        missing-value) E2E_REGS+=(missing) ;;
        *) e2e_fail "cannot read ${*:pair+1:1}\\${*:pair+2:1}: the helper says \"$record\"" ;;
        esac
        pair=$((pair + 2))
    done <<<"$records"
    [ "${#E2E_REGS[@]}" -eq $(($# / 2)) ] ||
        e2e_fail "asked for $(($# / 2)) values, the helper gave ${#E2E_REGS[@]} answers"
    E2E_REG=${E2E_REGS[0]}
}

# e2e_dword_hex NUMBER: the 4 bytes of a 32-bit number, least significant first, as hex.
e2e_dword_hex() {
    local n=$(($1 & 0xFFFFFFFF))
    printf '%02x%02x%02x%02x' $((n & 255)) $(((n >> 8) & 255)) $(((n >> 16) & 255)) $(((n >> 24) & 255))
}

# e2e_cursor: the mouse position in Windows screen coordinates, in E2E_CURSOR_X/Y, and the
# screen width in E2E_SCREEN_W.
e2e_cursor() {
    local record
    record=$(e2e_helper metrics)
    local fields
    e2e_split fields "$record"
    E2E_SCREEN_W=${fields[1]}
    E2E_CURSOR_X=${fields[5]}
    E2E_CURSOR_Y=${fields[6]}
}

# e2e_wait_check HWND ID STATE [ID STATE...]: polls until each button's check state is STATE.
e2e_wait_check() {
    e2e_poll "$E2E_POLL_SECONDS" "controls of window $1 to have check states ${*:2}" \
        e2e_checks_are "$@"
}
