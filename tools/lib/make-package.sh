#!/usr/bin/env bash
# Makes a download package, the same bytes every time from the same inputs:
#   make-package.sh ZIP EXE README LICENSE VERSION ARCH_TEXT EPOCH
# The zip holds EXE as Velkari.exe, README (with @VERSION@ and @ARCH_TEXT@ filled in) as
# README.txt and LICENSE as LICENSE.txt, the texts with DOS line ends for the Notepad of
# the period. Every entry gets the time EPOCH (seconds since 1970, UTC), fixed
# permissions and no extra fields, in a fixed order.
set -euo pipefail
zip=$1 exe=$2 readme=$3 license=$4 version=$5 arch_text=$6 epoch=$7

stage=$(mktemp -d "${zip%/*}/.package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/Velkari.exe"
to_dos() { sed -e 's/\r$//' -e 's/$/\r/'; }
sed -e "s/@VERSION@/$version/g" -e "s/@ARCH_TEXT@/$arch_text/g" "$readme" | to_dos \
    >"$stage/README.txt"
to_dos <"$license" >"$stage/LICENSE.txt"
chmod 0644 "$stage"/*
touch -d "@$epoch" "$stage"/*

# zip records local time; UTC keeps the entries' time independent of the machine's zone.
(cd "$stage" && TZ=UTC0 zip -q -X -9 "$stage/package.zip" Velkari.exe README.txt LICENSE.txt)
mv "$stage/package.zip" "$zip"
