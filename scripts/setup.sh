#!/usr/bin/env bash
# Installs the Debian 12 packages that one of Vantrel's commands needs, and nothing when all of
# them are there already. Runs apt-get directly as root, through sudo otherwise.
# Usage: scripts/setup.sh run|package|test
#   run      build the saver and run it on the sample (scripts/run-sample.sh)
#   package  that, and make the Debian package (scripts/package-deb.sh)
#   test     that, and the tests' tools, X servers and Wayland compositors (scripts/run-tests.sh,
#            bench/run)
# Recommended packages are not installed: the desktops the tests start (KWin, mutter, sway)
# recommend whole desktops of their own, and nothing here needs them; what is needed is named.
set -euo pipefail

# Each set, and the set it builds on.
declare -A extends=([run]='' [package]=run [test]=package)
declare -A packages=(
    # Building: the compiler, Qt with its X11 and Wayland parts, SDL2, the sound and picture
    # libraries. Running: Qt's Wayland platform and image plugins, the MIDI soundfont, the fonts
    # that stand in for Arial, xdg-open, a virtual screen where there is no display, and
    # ImageMagick and sox, which make the sample.
    [run]='cmake ninja-build g++ pkg-config
        qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libxcb-screensaver0-dev
        qt6-wayland qt6-wayland-dev qt6-wayland-dev-tools wayland-protocols
        plasma-wayland-protocols libwayland-dev
        libsdl2-dev libsndfile1-dev libfluidsynth-dev libjpeg-dev libpng-dev libtiff-dev libwebp-dev libseccomp-dev
        libheif-dev libavif-dev libjxl-dev libexiv2-dev
        qt6-image-formats-plugins timgm6mb-soundfont fonts-liberation2 xdg-utils
        xvfb xauth imagemagick sox'
    # CPack's Debian generator: dpkg-shlibdeps, dpkg-buildflags, and file to find the programs.
    [package]='dpkg-dev file'
    # The format check and the sanitizers; X11 tools and xscreensaver; the reference decoders;
    # the compositors with their screenshot, key and bus tools, and Plasma's power management.
    [test]='git clang-format lintian clang libclang-rt-dev
        x11-utils x11-xserver-utils xdotool xscreensaver dbus libglib2.0-bin
        libheif-examples libavif-bin libjxl-tools webp libjpeg-turbo-progs
        sway grim wtype mutter kwin-wayland wayland-utils powerdevil qtwayland5 python3-gi'
)

set_name=${1:-}
if [ -z "$set_name" ] || [ -z "${extends[$set_name]+set}" ]; then
    echo "usage: $0 run|package|test" >&2
    exit 2
fi
# The run command takes what the saver needs and no more; the tests take the packages'
# recommendations too, as the tools they run were tried with.
recommends=(--no-install-recommends)
[ "$set_name" = test ] && recommends=()
wanted=()
while :; do
    read -r -a names <<<"$(tr '\n' ' ' <<<"${packages[$set_name]}")"
    wanted+=("${names[@]}")
    set_name=${extends[$set_name]}
    [ -n "$set_name" ] || break
done

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
    apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
    apt=(sudo apt-get)
else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -q
"${apt[@]}" install -y -q "${recommends[@]}" "${missing[@]}"
