#!/usr/bin/env bash
# Checks that a 32-bit exe runs on a Pentium MMX or an AMD K6: check_cpu.sh OBJDUMP EXE
# Disassembles its code and fails on any instruction those processors lack: cmov, MMX and
# SSE (mm and xmm registers, and the SSE instructions that name neither), and the other
# Pentium Pro additions a compiler or assembler may emit (fcmov, fcomi, the long nop).
set -euo pipefail
objdump=$1 exe=$2

# "address: <tab> mnemonic operands"; the ctor lists at the end of the code disassemble as
# "(bad)" and are skipped by the mnemonic patterns below.
code=$("$objdump" -d --no-show-raw-insn "$exe" | awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $0 }')
[ -n "$code" ] || {
    echo "$exe: no code disassembled" >&2
    exit 1
}
bad=$(grep -E \
    -e '\b(cmov[a-z]*|fcmov[a-z]*|f(u)?comip?)\b' \
    -e '\b(nop[wl]|emms|femms|[slm]fence|movnti|clflush|prefetch[a-z0-9]*)\b' \
    -e '\b(ldmxcsr|stmxcsr|fxsave|fxrstor|sysenter|sysexit)\b' \
    -e '%[xyz]?mm[0-9]' <<<"$code" || true)
if [ -n "$bad" ]; then
    echo "$exe: instructions a Pentium MMX or K6 lacks:" >&2
    head -20 <<<"$bad" >&2
    echo "($(wc -l <<<"$bad") in all)" >&2
    exit 1
fi
echo "$exe: $(wc -l <<<"$code") instructions, none beyond the Pentium"
