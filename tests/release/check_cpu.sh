#!/usr/bin/env bash
# Checks that a 32-bit exe runs on a Pentium MMX or an AMD K6: check_cpu.sh OBJDUMP EXE CONTROL
# Disassembles its code and fails on any instruction those processors lack: cmov, MMX and
# SSE (mm and xmm registers, and the SSE instructions that name neither), and the other
# Pentium Pro additions a compiler or assembler may emit (fcmov, fcomi, the long nop).
# CONTROL is an object file of such instructions alone (controls/cpu_control.c): each one of
# them must be found first, so that a disassembler whose output the patterns no longer match
# fails the check instead of passing it.
set -euo pipefail
objdump=$1 exe=$2 control=$3

# "address: <tab> mnemonic operands"; the ctor lists at the end of the code disassemble as
# "(bad)" and are skipped by the mnemonic patterns below.
disassemble() {
    "$objdump" -d --no-show-raw-insn "$1" | awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $0 }'
}
beyond_pentium() {
    grep -E \
        -e '\b(cmov[a-z]*|fcmov[a-z]*|f(u)?comip?)\b' \
        -e '\b(nop[wl]|emms|femms|[slm]fence|movnti|clflush|prefetch[a-z0-9]*)\b' \
        -e '\b(ldmxcsr|stmxcsr|fxsave|fxrstor|sysenter|sysexit)\b' \
        -e '%[xyz]?mm[0-9]' || true
}

# The control: every instruction in it (bar the one-byte nops that pad its section) is one
# the check must refuse.
control_code=$(disassemble "$control" | grep -Pv '\tnop\s*$' || true)
missed=$(grep -vxF -f <(beyond_pentium <<<"$control_code") <<<"$control_code" || true)
if [ -z "$control_code" ] || [ -n "$missed" ]; then
    echo "$control: the check does not see every instruction it must refuse; missed:" >&2
    echo "${missed:-(nothing disassembled)}" >&2
    exit 1
fi

code=$(disassemble "$exe")
[ -n "$code" ] || {
    echo "$exe: no code disassembled" >&2
    exit 1
}
bad=$(beyond_pentium <<<"$code")
if [ -n "$bad" ]; then
    echo "$exe: instructions a Pentium MMX or K6 lacks:" >&2
    head -20 <<<"$bad" >&2
    echo "($(wc -l <<<"$bad") in all)" >&2
    exit 1
fi
echo "$exe: $(wc -l <<<"$code") instructions, none beyond the Pentium" \
    "(and all $(wc -l <<<"$control_code") of the control refused)"
