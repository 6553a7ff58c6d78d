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
# records what it holds and is made again when that has changed (a new Wine, a linked file
# written through a copy).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
wine_env
template= prefix=
case ${1:-} in
--template) template=${2:?--template needs a directory} ;;
--from) template=${2:?--from needs a template} prefix=${3:?--from needs a prefix} ;;
*) prefix=${1:?usage: wine-prefix.sh PREFIX | --template TEMPLATE | --from TEMPLATE PREFIX} ;;
esac
# Wine takes only an absolute WINEPREFIX.
absolute() { [ -z "$1" ] || [[ $1 == /* ]] && echo "$1" || echo "$PWD/$1"; }
template=$(absolute "$template") prefix=$(absolute "$prefix")

# The files a copy links, as find(1) selects them, and what the template says of them.
linked=(-type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys'
    -o -iname '*.nls' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb'
    -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.com' -o -iname '*.vxd' -o -iname '*.msstyles' \))
contents() {
    wine --version
    echo "X11 windows unmanaged"
    (cd "$1" && find drive_c "${linked[@]}" -printf '%P %s %T@\n' | LC_ALL=C sort)
}

# make_once DIR [CHECKED]: wineboot in DIR unless it is ready; with CHECKED, ready means that
# it still holds what it held when it was made.
make_once() {
    local dir=$1 checked=${2:-}
    mkdir -p "$dir"
    (
        flock 9
        if [ -n "$checked" ] && [ -f "$dir/.velkari-ready" ] &&
            ! contents "$dir" | cmp -s - "$dir/.velkari-ready"; then
            echo "wine-prefix.sh: $dir changed since it was made; making it again" >&2
            WINEPREFIX=$dir wineserver -k 2>/dev/null || true
            rm -rf "$dir"
            mkdir -p "$dir"
        fi
        if [ ! -f "$dir/.velkari-ready" ]; then
            WINEPREFIX=$dir wineboot --init >/dev/null 2>&1
            if [ -n "$checked" ]; then
                # Xvfb runs no window manager: Wine would wait two seconds in vain for one
                # each time a window that it leaves to the manager (one with a caption, or
                # one once active) hides, as its own tray does when the last icon goes, and
                # as the program's dialog and boxes do. Set here once for every program:
                # each Wine test's prefix is a copy of the template, so no test sets it again.
                WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
                    /d N /f >/dev/null 2>&1
                # Wine's HID bus looks for game controllers through SDL, whose wait polls
                # every millisecond for as long as the prefix's session lasts: a few percent
                # of a processor for each test beside the others. No test uses a controller.
                WINEPREFIX=$dir wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' \
                    /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null 2>&1
                # Services that every session would start and that nothing here uses: the
                # event log, networking and plug and play's notifications. A session starts in
                # 0.8 CPU-s without them, 1.1 with.
                for service in Eventlog NDIS nsiproxy PlugPlay; do
                    WINEPREFIX=$dir wine reg add \
                        'HKLM\System\CurrentControlSet\Services\'"$service" /v Start \
                        /t REG_DWORD /d 4 /f >/dev/null 2>&1
                done
            fi
            WINEPREFIX=$dir wineserver -w
            if [ -n "$checked" ]; then
                contents "$dir" >"$dir/.velkari-ready"
            else
                touch "$dir/.velkari-ready"
            fi
        fi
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
