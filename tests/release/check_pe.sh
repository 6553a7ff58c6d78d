#!/usr/bin/env bash
# Checks that a built exe will load where it is meant to, and carries no build time:
#   check_pe.sh OBJDUMP EXE OS_VERSION [EXPORTS_DIR]
# It may import only from kernel32, user32, advapi32 and shell32 (no C run-time DLL, which the
# first Windows 95 release lacks, and version.dll only by full path at run time), and only by
# name; with EXPORTS_DIR (the 32-bit exe) every name must be in that DLL's Windows 95
# export list there. Its PE header must say GUI subsystem, and OS_VERSION (like 4.0) as both
# the subsystem and the operating system version, and no time stamp (in the file header or
# the resource directory) and no debug directory. Each check that looks for something in the
# dump first makes sure the dump shows what it reads, so that a new objdump whose output it
# does not read fails it instead of passing it.
set -euo pipefail
objdump=$1 exe=$2 os_version=$3 exports=${4:-}
allowed=" kernel32.dll user32.dll advapi32.dll shell32.dll "
dump=$(TZ=UTC0 "$objdump" -p "$exe")
failures=0
fail() {
    echo "$exe: $*" >&2
    failures=$((failures + 1))
}

header_value() { awk -v key="$1" '$1 == key { print $2; exit }' <<<"$dump"; }
want_major=${os_version%.*} want_minor=${os_version#*.}
for field in OSystemVersion SubsystemVersion; do
    got="$(header_value "Major$field").$(header_value "Minor$field")"
    [ "$got" = "$want_major.$want_minor" ] || fail "$field is $got, not $os_version"
done
[ "$(header_value Subsystem)" = 00000002 ] || fail "not a Windows GUI program"
grep -q $'^Time/Date\t*Thu Jan  1 00:00:00 1970$' <<<"$dump" || fail "has a link time stamp"
grep -qE '^Entry 6 0+ 0+ Debug Directory' <<<"$dump" || fail "has a debug directory"

# The time stamp of each table of the resource directory, one a line ("none" for a table whose
# line shows none).
resource_stamps() {
    awk '/^[0-9a-f]+ +(Type|Name|Language) Table: / {
        print match($0, /Time: [0-9a-f]+/) ? substr($0, RSTART + 6, RLENGTH - 6) : "none"
    }'
}
stamps=$(resource_stamps <<<"$dump")
if [ -z "$stamps" ] || grep -qx none <<<"$stamps"; then
    fail "the dump shows no time stamps of its resource directory to check"
elif grep -qvx 00000000 <<<"$stamps"; then
    fail "has a time stamp in its resource directory"
fi
# The control: a copy with a time stamp written into its root resource directory (at the start
# of .rsrc: characteristics, then the time stamp) must show it.
rsrc_offset=$("$objdump" -h "$exe" | awk '$2 == ".rsrc" { print $6 }')
control=$(mktemp)
trap 'rm -f "$control"' EXIT
cp "$exe" "$control"
if [ -n "$rsrc_offset" ]; then
    printf '\x78\x56\x34\x12' |
        dd of="$control" bs=1 seek=$((0x$rsrc_offset + 4)) conv=notrunc status=none
fi
control_stamp=$("$objdump" -p "$control" | resource_stamps | head -n 1)
[ "$control_stamp" = 12345678 ] ||
    fail "a time stamp written into a copy's resource directory reads \"$control_stamp\":" \
        "the check cannot see one"

# The import tables: a "DLL Name:" line, a column header, then one line per imported name
# (address, hint, name); an import by ordinal has no name.
imports=$(awk '
    /^\tDLL Name: / { dll = tolower($3); print "DLL " dll; next }
    dll != "" && /^\tvma:/ { next }
    dll != "" && /^\t[0-9a-f]+\t/ { print (NF >= 3 ? "NAME " dll " " $3 : "ORDINAL " dll " " $2); next }
    dll != "" && !/^\t/ { dll = "" }
' <<<"$dump")
[ -n "$imports" ] || fail "no import table found"
# Every DLL in the table is there for at least one import: one without any means that the
# lines of its names were not read.
unread=$(awk '$1 == "DLL" { count[$2] += 0; next } { count[$2]++ }
    END { for (dll in count) if (count[dll] == 0) print dll }' <<<"$imports")
[ -z "$unread" ] || fail "no imported names read for $(echo $unread)"

while read -r kind dll name; do
    case $kind in
    DLL)
        [[ $allowed == *" $dll "* ]] || fail "imports from $dll"
        ;;
    ORDINAL)
        fail "imports ordinal $name from $dll"
        ;;
    NAME)
        if [ -n "$exports" ] && [[ $allowed == *" $dll "* ]] &&
            ! grep -qxF "$name" "$exports/$dll.txt"; then
            fail "imports $dll!$name, which Windows 95 lacks"
        fi
        ;;
    esac
done <<<"$imports"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "$exe: $(grep -c '^NAME' <<<"$imports") imports, all allowed; OS and subsystem $os_version"
