#!/usr/bin/env bash
# Installs what Vantrel needs to build, test and run on Debian 12, and nothing when all of it is
# already there. Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config clang-format dpkg-dev lintian
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev libxcb1-dev
    libsdl2-mixer-dev timgm6mb-soundfont
    xvfb xauth x11-utils x11-xserver-utils xdotool xscreensaver libglib2.0-bin
    libjpeg-dev libpng-dev libtiff-dev libwebp-dev libseccomp-dev
    libheif-dev libavif-dev libjxl-dev libexiv2-dev libheif-examples libavif-bin libjxl-tools webp
    libjpeg-turbo-progs imagemagick sox
    clang libclang-rt-dev
    qt6-wayland qt6-wayland-dev qt6-wayland-dev-tools wayland-protocols plasma-wayland-protocols
    libwayland-dev libxcb-screensaver0-dev dbus
    sway grim wtype mutter kwin-wayland wayland-utils powerdevil qtwayland5 python3-gi
)
missing=()
for package in "${packages[@]}"; do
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
"${apt[@]}" install -y -q "${missing[@]}"
