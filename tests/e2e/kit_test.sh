#!/usr/bin/env bash
# The desktop kit's own looks, with no click:
# - at the X server: while the helper makes and destroys windows in the desktop as fast as it
#   can, the desktop's X window is found again and again, at the same place (walking the window
#   tree meets windows that vanish under it, which once ended a case on an X error);
# - at what is gone or missing: a window is gone, or a value missing, only by a look that sees
#   the task bar or the key; a window hidden but not destroyed is there; a key the registry
#   refuses to open is no answer, not a missing one; values read together come back one answer
#   each, in order;
# - at a task bar that is not there: icons looked for then are no answer, and a wait for them
#   lasts until it is back;
# - at the helper that answers the questions: asked side by side, and gone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin kit

e2e_start_desktop
origin="$E2E_X0,$E2E_Y0"
e2e_helper churn 8 >"$E2E_OUT/churn.txt" &
churn=$!
looks=0
while kill -0 "$churn" 2>/dev/null; do
    e2e_desktop_origin
    [ "$E2E_X0,$E2E_Y0" = "$origin" ] || e2e_fail "the desktop moved from $origin to $E2E_X0,$E2E_Y0"
    looks=$((looks + 1))
done
wait "$churn" || e2e_fail "the helper could not make windows: $(tail -n 2 "$E2E_OUT/helper.log")"
made=$(awk -F'\t' '$1 == "churned" {print $2}' "$E2E_OUT/churn.txt")
((${made:-0} > 0)) || e2e_fail "no window came and went"
((looks >= 10)) || e2e_fail "the desktop was looked for only $looks times"
errors=$(grep -c 'X Error' "$E2E_OUT/x.log" 2>/dev/null || true)
e2e_log "$looks looks while $made windows came and went; ${errors:-0} of them met a vanished window"

# With a helper that answers nothing and ends well, each check that something is gone says no
# (or fails the test).
answering_nothing() { (e2e_helper() { :; } && "$@"); }
e2e_no_window 1 '#32770' "" || e2e_fail "no dialog of process 1, yet it is said to be there"
e2e_window_gone 0x1 || e2e_fail "window 0x1 is said to be there"
! e2e_window_gone "${E2E_TASKBAR[1]}" || e2e_fail "the task bar is said to be gone"
! answering_nothing e2e_no_window 1 '#32770' "" || e2e_fail "an empty list proved a window gone"
! answering_nothing e2e_window_gone 0x1 || e2e_fail "an empty list proved window 0x1 gone"
! e2e_no_window "${E2E_TASKBAR[2]}" Shell_TrayWnd "${E2E_TASKBAR[4]}" ||
    e2e_fail "the task bar's process is said to have no task bar"
# A window shown, then hidden and kept until it is let go, then destroyed.
release=$E2E_OUT/release-held-window
wine "$E2E_HELPER" hold-window "$(e2e_winpath "$release")" >"$E2E_OUT/held.txt" \
    2>>"$E2E_OUT/helper.log" &
holder=$!
held_record() { held=$(tr -d '\r' <"$E2E_OUT/held.txt" 2>/dev/null) && [[ $held == window$'\t'* ]]; }
e2e_poll "$E2E_POLL_SECONDS" "the helper's held window" held_record
e2e_split held "$held"
e2e_poll "$E2E_POLL_SECONDS" "the held window to hide" e2e_window_hidden "${held[1]}"
! e2e_no_window "${held[@]:2:3}" || e2e_fail "a hidden window is said to be gone"
! e2e_window_gone "${held[1]}" || e2e_fail "hidden window ${held[1]} is said to be destroyed"
touch "$release"
wait "$holder" || e2e_fail "the helper could not hold a window: $(tail -n 2 "$E2E_OUT/helper.log")"
e2e_no_window "${held[@]:2:3}" || e2e_fail "a destroyed window is said to be there"
e2e_window_gone "${held[1]}" || e2e_fail "destroyed window ${held[1]} is said to be there"
e2e_reg 'HKCU\Software\Wine\Explorer' NoSuchValue
[ "$E2E_REG" = missing ] || e2e_fail "a value that is not there reads \"$E2E_REG\""
! (e2e_reg 'HKCU\Software\NoSuchKey' NoSuchValue 2>/dev/null) ||
    e2e_fail "a key that is not there read as a missing value"
! (answering_nothing e2e_reg 'HKCU\Software\Wine\Explorer' NoSuchValue 2>/dev/null) ||
    e2e_fail "no answer read as a missing value"
# A key name longer than the registry takes (255 characters) fails to open, not as "not found".
refused=$(e2e_helper reg-get 'HKCU\Software\'"$(printf 'k%.0s' {1..300})" NoSuchValue) &&
    e2e_fail "a key the registry refuses to open reads as \"$refused\""
# Several values in one question: one answer each, in the order asked; fewer answers fail.
explorer='HKCU\Software\Wine\Explorer'
e2e_reg "$explorer" NoSuchValue "$explorer" Desktop
desktop_hex=$(printf '%s\0' "$E2E_DESKTOP" | od -An -tx1 | tr -d ' \n')
[ "${#E2E_REGS[@]}" = 2 ] && [ "${E2E_REGS[0]}" = missing ] &&
    [ "${E2E_REGS[1]}" = "sz $desktop_hex" ] ||
    e2e_fail "two values read as [${E2E_REGS[*]}], expected [missing sz $desktop_hex]"
answering_once() { (e2e_helper() { echo missing-value; } && "$@"); }
! (answering_once e2e_reg "$explorer" NoSuchValue "$explorer" Desktop 2>/dev/null) ||
    e2e_fail "one answer read as two"

# The task bar hidden, then shown again after a while.
probe=$E2E_BUILD/tray_probe.exe
e2e_start_program "$probe"
e2e_wait_icons "$probe" 1 1 2
e2e_helper show Shell_TrayWnd 0
! e2e_icons "$probe" 1 2 || e2e_fail "icons told with no task bar: [$E2E_LISTING]"
(sleep 2 && e2e_helper show Shell_TrayWnd 5) &
shown=$!
e2e_wait_icons "$probe" 1 1 2
wait "$shown"

# Questions asked side by side: each gets its own answer.
side_by_side() {
    local i answer
    for i in 1 2 3 4 5 6; do
        answer=$(e2e_helper metrics) && [[ $answer == metrics$'\t'* ]] &&
            [ "$(wc -l <<<"$answer")" -eq 1 ] || return 1
        answer=$(e2e_helper find-window Shell_TrayWnd) && [ "${answer%%$'\t'*}" = window ] ||
            return 1
    done
}
askers=()
for i in 1 2 3 4; do
    side_by_side &
    askers+=($!)
done
for i in "${askers[@]}"; do
    wait "$i" || e2e_fail "questions asked side by side did not each get their own answer"
done

# Every byte a word may hold but the line feed reaches the helper as it is: blanks, tabs,
# carriage returns, quotes, backslashes, an empty word; a word with a line feed is asked of a
# helper of its own.
words_arrive() {
    local text=$1 want
    want=$(printf '%s\0' "$text" | od -An -tx1 | tr -d ' \n')
    e2e_helper reg-set "$explorer" KitWords sz "$text" ||
        e2e_fail "cannot write the words [$text] ($2)"
    e2e_reg "$explorer" KitWords
    [ "$E2E_REG" = "sz $want" ] || e2e_fail "the words [$text] arrived as \"$E2E_REG\" ($2)"
}
all_words() {
    local text
    for text in "" " lead and trail " $'tab\there' $'cr\r' $'\rcr\rin\r' '"quoted" '"'single'" \
        'back\slash\' '%s %d \n' $'line\nfeed'; do
        words_arrive "$text" "$1"
    done
}
all_words "asked of the helper that answers"

# A question it takes longer to answer than a wait lasts: no answer, and that helper is
# stopped, so that its late answer is never taken for a later question's. From then on each
# question is answered by a helper of its own.
e2e_serving || e2e_fail "no helper answers the questions once the desktop is up"
! E2E_POLL_SECONDS=1 e2e_ask hold-window "$(e2e_winpath "$E2E_OUT/never")" >/dev/null ||
    e2e_fail "an answer came before it was made"
server_stopped() { ! e2e_serving; }
e2e_poll 10 "the helper that gave no answer to be stopped" server_stopped
wait "$E2E_SERVER_PID" 2>/dev/null || true
! e2e_ask metrics >/dev/null || e2e_fail "a helper that has ended answered"
metrics=$(e2e_helper metrics) && [[ $metrics == metrics$'\t'* ]] ||
    e2e_fail "no answer once the helper that answered had gone: \"$metrics\""
all_words "asked of a helper each"
