# The end-to-end cases' own checks (sourced, bash), on top of the desktop kit: registry values,
# where a dialog stands and which template it is.
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/desktop/desktop.sh"

# e2e_expect_reg KEY VALUE TYPE NUMBER [KEY VALUE TYPE NUMBER...]: each value holds that 32-bit
# number with that type; all are read in one question.
e2e_expect_reg() {
    local pairs=() i=0 want
    local args=("$@")
    for ((i = 0; i < $#; i += 4)); do
        pairs+=("${args[i]}" "${args[i + 1]}")
    done
    e2e_reg "${pairs[@]}"
    for ((i = 0; i < $#; i += 4)); do
        want="${args[i + 2]} $(e2e_dword_hex "${args[i + 3]}")"
        [ "${E2E_REGS[i / 4]}" = "$want" ] || e2e_fail "${args[i]}\\${args[i + 1]} is" \
            "\"${E2E_REGS[i / 4]}\", expected \"$want\" (${args[i + 3]})"
    done
}

e2e_expect_reg_missing() {
    e2e_reg "$1" "$2"
    [ "$E2E_REG" = missing ] || e2e_fail "$1\\$2 is \"$E2E_REG\", expected no value"
}

# e2e_expect_above_cursor: the window in E2E_WINDOW is centred on the cursor with its bottom
# edge 5 pixels above it, its top no higher than 20 pixels, kept within the screen's width,
# and topmost.
e2e_expect_above_cursor() {
    e2e_cursor
    local left=${E2E_WINDOW[5]} top=${E2E_WINDOW[6]} right=${E2E_WINDOW[7]} bottom=${E2E_WINDOW[8]}
    local width=$((right - left)) height=$((bottom - top))
    local y=$((E2E_CURSOR_Y - height - 5)) x=$((E2E_CURSOR_X - width / 2))
    ((y >= 20)) || y=20
    ((x < E2E_SCREEN_W - width)) || x=$((E2E_SCREEN_W - width))
    ((x >= 0)) || x=0
    [ "$left,$top" = "$x,$y" ] ||
        e2e_fail "dialog at $left,$top (${width}x$height), expected $x,$y for the cursor at" \
            "$E2E_CURSOR_X,$E2E_CURSOR_Y"
    ((E2E_WINDOW[10] & 0x8)) || e2e_fail "dialog is not topmost (extended style ${E2E_WINDOW[10]})"
}

# e2e_expect_template HWND MODULE ID: the window is dialog template ID of MODULE.
e2e_expect_template() {
    local out status=0
    out=$(e2e_helper match-dialog "$1" "$(e2e_winpath "$2")" "$3") || status=$?
    [ "$status" -eq 0 ] || e2e_fail "dialog $1 is not template $3 of $(basename "$2"):" \
        "$out $(tail -n 2 "$E2E_OUT/helper.log")"
}
