#!/usr/bin/env bash
# Private Wine prefixes (never the user's own):
#   wine-prefix.sh PREFIX              makes PREFIX once (wineboot) and keeps its wineserver up
#   wine-prefix.sh --template TEMPLATE makes TEMPLATE once, for copies; nothing runs in it
#   wine-prefix.sh --from TEMPLATE PREFIX
#                                      makes PREFIX afresh as a copy of TEMPLATE (made first
#                                      when needed) and keeps its wineserver up
# A copy takes a fraction of a second where wineboot takes many: Wine's own program and library
# files, which nothing writes while a prefix is used, are hard links to the template's, and
# everything else (the registry, the users' folders, .ini files) is copied. The template
# records what it holds and is made again when that has changed (a new Wine, other settings, a
# linked file written through a copy); the paths may be relative to the current directory.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
wine_env
template= prefix=
case ${1:-} in
--template) template=${2:?--template needs a directory} ;;
--from) template=${2:?--from needs a template} prefix=${3:?--from needs a prefix} ;;
*) prefix=${1:?usage: wine-prefix.sh PREFIX | --template TEMPLATE | --from TEMPLATE PREFIX} ;;
esac
# Wine takes only an absolute WINEPREFIX: a relative one given here, or inherited, is made
# absolute from the current directory.
absolute() { [ -z "$1" ] || [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
template=$(absolute "$template") prefix=$(absolute "$prefix")
[ -z "${WINEPREFIX:-}" ] || export WINEPREFIX=$(absolute "$WINEPREFIX")

# The files a copy links, as find(1) selects them, and what the template says of them.
linked=(-type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys'
    -o -iname '*.nls' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb'
    -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.com' -o -iname '*.vxd' -o -iname '*.msstyles' \))

# What the template sets in the registry once for every test, each prefix being a copy of it:
# - Xvfb runs no window manager: Wine would wait two seconds in vain for one each time a
#   window that it leaves to the manager (one with a caption, or one once active) hides, as
#   its own tray does when the last icon goes, and as the program's dialog and boxes do.
# - Wine's HID bus looks for game controllers through SDL, whose wait polls every millisecond
#   for as long as the prefix's session lasts: a few percent of a processor for each test
#   beside the others. No test uses a controller.
# - Services that every session would start and that nothing here uses: the event log,
#   networking and plug and play's notifications. A session starts in 0.8 CPU-s without them,
#   1.1 with.
# - A program that crashes ends at once, its backtrace on the standard error: the debugger
#   that Wine starts for it (AeDebug's Auto is set) would otherwise wait on its crash dialog
#   for a click that never comes, until the test's time-out.
settings() {
    cat <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\winebus]
"Enable SDL"=dword:00000000

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Eventlog]
"Start"=dword:00000004

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\NDIS]
"Start"=dword:00000004

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\nsiproxy]
"Start"=dword:00000004

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\PlugPlay]
"Start"=dword:00000004

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
}
# The ready marker: Wine's version, the settings and the linked files, so that a template made
# by another Wine, with other settings or with a linked file written through a copy since, is
# made again.
contents() {
    local version
    version=$(env -u WINEPREFIX wine --version) || return 1
    echo "$version"
    settings
    (cd "$1" && find drive_c "${linked[@]}" -printf '%P %s %T@\n' | LC_ALL=C sort)
}

# make_once DIR [CHECKED]: wineboot in DIR unless it is ready; with CHECKED, DIR is a template:
# ready means that it still holds what it held when it was made, and it is made with the
# settings, beside the old one, which it replaces only once it is ready (a run that fails or
# is stopped on the way leaves the old one as it was, with its marker).
make_once() {
    local dir=$1 checked=${2:-}
    mkdir -p "$(dirname "$dir")"
    (
        flock 9
        if [ -f "$dir/.velkari-ready" ]; then
            [ -n "$checked" ] || exit 0
            local now
            now=$(contents "$dir") || { echo "wine-prefix.sh: cannot read $dir" >&2; exit 1; }
            [ "$now" != "$(cat "$dir/.velkari-ready")" ] || exit 0
            echo "wine-prefix.sh: $dir changed since it was made; making it again" >&2
        fi
        if [ -z "$checked" ]; then
            mkdir -p "$dir"
            WINEPREFIX=$dir wineboot --init >/dev/null 2>&1
            WINEPREFIX=$dir wineserver -w
            touch "$dir/.velkari-ready"
            exit 0
        fi
        local new=$dir.new
        [ ! -d "$new" ] || { WINEPREFIX=$new wineserver -k 2>/dev/null || true; }
        rm -rf "$new"
        mkdir -p "$new"
        WINEPREFIX=$new wineboot --init >/dev/null 2>&1
        settings >"$new/velkari-settings.reg"
        (cd "$new" && WINEPREFIX=$new wine regedit /S velkari-settings.reg >/dev/null 2>&1)
        rm "$new/velkari-settings.reg"
        WINEPREFIX=$new wineserver -w
        contents "$new" >"$new/.velkari-ready"
        if [ -d "$dir" ]; then
            WINEPREFIX=$dir wineserver -k 2>/dev/null || true
            rm -rf "$dir"
        fi
        mv "$new" "$dir"
    ) 9>"$dir.lock"
}

# copy_prefix TEMPLATE PREFIX: PREFIX made anew; the template's lock keeps it from being made
# again meanwhile.
copy_prefix() {
    local from=$1 to=$2
    if [ -d "$to" ]; then
        WINEPREFIX=$to wineserver -k 2>/dev/null || true
        rm -rf "$to"
    fi
    mkdir -p "$to"
    (
        flock -s 9
        cd "$from"
        find . -mindepth 1 -type d -printf '%P\0' | (cd "$to" && xargs -0 -r mkdir -p)
        find drive_c "${linked[@]}" -print0 | xargs -0 -r cp -l --parents -t "$to"
        # The rest, but the note its last wineserver left.
        find . -mindepth 1 ! -type d ! \( "${linked[@]}" \) ! -name wineserver -printf '%P\0' |
            xargs -0 -r cp -a --parents -t "$to"
    ) 9>"$from.lock"
}

if [ -n "$template" ]; then
    make_once "$template" checked
fi
[ -n "$prefix" ] || exit 0
if [ -n "$template" ]; then
    copy_prefix "$template" "$prefix"
else
    make_once "$prefix"
fi
export WINEPREFIX=$prefix
# A persistent server keeps each start quick; volatile keys live as long as it does. Its
# helper processes are started here, detached from the caller's output, so that a test
# runner waiting for its pipes to close is not held by them.
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
