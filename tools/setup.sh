#!/usr/bin/env bash
# Installs what building and testing need on Debian (as root), and nothing when all is there.
set -euo pipefail
packages=(cmake make g++ clang-format googletest libgtest-dev
    g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-i686
    binutils-mingw-w64-x86-64 wine wine32 wine64 fonts-wine xvfb xdotool x11-utils imagemagick zip unzip
    clang libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
    arch_package=$package
    [ "$package" = wine32 ] && arch_package=wine32:i386
    dpkg-query -W -f='${Status}' "$arch_package" 2>/dev/null | grep -q "ok installed" ||
        missing+=("$arch_package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
# With the recommended packages: Wine's fonts and helpers among them, which the dialog and
# tray pictures the tests read depend on.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
