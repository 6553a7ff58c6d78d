#!/usr/bin/env bash
# The exe has its own entry point and no run-time start-up code, so nothing would run a
# static constructor, set up thread-local storage or patch references to data imported from
# a DLL: check_no_static_init.sh MAPFILE CONTROL_MAPFILE fails when the linker placed any input
# section of that kind (the list markers it writes itself are not input sections).
# CONTROL_MAPFILE is the link map of a program built the same way with a static constructor
# (controls/static_init_control.cpp): the check must find that one first, so that a linker
# whose map the parser no longer reads fails the check instead of passing it.
set -euo pipefail
map=$1 control=$2
for file in "$map" "$control"; do
    [ -s "$file" ] || {
        echo "$file: no link map" >&2
        exit 1
    }
done

# An input section line is " NAME ADDRESS SIZE FILE" (a long NAME puts the rest on the next
# line); only one with a size above zero counts.
start_up_sections() {
    awk '
        /^ \.(ctors|ctor|dtors|dtor|init_array|fini_array|tls|rdata_runtime_pseudo_reloc)([.$ ]|$)|^ \.CRT\$X[CILPT]/ {
            name = $1
            if (NF == 1) { getline; size = $2; file = $3 } else { size = $3; file = $4 }
            if (size !~ /^0x0+$/) print name " " size " " file
        }
    ' "$1"
}

control_found=$(start_up_sections "$control")
if ! grep -q '^\.ctors ' <<<"$control_found"; then
    echo "$control: the static constructor of the control program is not seen in its map" >&2
    exit 1
fi

found=$(start_up_sections "$map")
if [ -n "$found" ]; then
    echo "$map: start-up work the entry point would never run:" >&2
    echo "$found" >&2
    exit 1
fi
echo "$map: no static constructors, destructors, thread-local data or run-time relocations" \
    "(and the control program's static constructor seen)"
