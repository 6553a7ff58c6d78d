# The environment every script here runs Wine in (sourced, bash), set in this one place: a
# private prefix, no debug output, no Mono or Gecko installer (their prompts would hold up a run
# that nobody watches), no menu builder (it writes the host's menus, at a cost each time a prefix
# starts), and a private X display. WINEARCH is left to Wine: its default prefix
# holds both loaders, which the 32-bit and the 64-bit trees share.

WINE_ENV_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# wine_env [PREFIX]: exports WINEPREFIX as PREFIX (as it is without one), and WINEDEBUG and
# WINEDLLOVERRIDES unless the caller set them.
wine_env() {
    [ $# -eq 0 ] || export WINEPREFIX=$1
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
}

# on_private_display SCRIPT ARGS...: returns when this script already runs on an X display that
# with-display.sh started for it; otherwise runs SCRIPT ARGS there in its place. with-display.sh
# names its own process and its command as the display's owner, so that what that command
# starts or becomes in turn is never taken for it.
on_private_display() {
    if [ -n "${DISPLAY:-}" ] && [ "${VELKARI_DISPLAY_OWNER:-}" = "$PPID $1" ]; then
        unset VELKARI_DISPLAY_OWNER
        return 0
    fi
    exec "$WINE_ENV_LIB/with-display.sh" "$@"
}
