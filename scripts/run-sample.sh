#!/usr/bin/env bash
# Installs what is missing to build and run the saver, builds it, and runs it on the sample data
# folder: two albums of pictures, a few sounds and the quotes and facts, made by
# scripts/make-sample.sh.
# Your own settings and desktop are left alone: the run uses a settings store of its own in a
# scratch folder (which also keeps the first run from changing your wallpaper).
# Another switch tries another mode, for example: scripts/run-sample.sh /c
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# VANTREL_SKIP_SETUP=1 leaves the packages as they are; VANTREL_BUILD names another build folder
# (an existing one is built as it is configured, with its own options).
[ "${VANTREL_SKIP_SETUP:-}" = 1 ] || "$root/scripts/setup.sh" run
# Only the program it runs and its decoding helper, which must sit beside it: the tests have a
# build of their own (scripts/run-tests.sh).
build=${VANTREL_BUILD:-$root/build-run}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
fi
cmake --build "$build" -j"$(nproc)" --target vantrel3 vantrel-decode vantrel-sound

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$root/scripts/make-sample.sh" "$scratch/data"
mkdir -p "$scratch/config/vantrel"
printf '[vantrel]\nsettings\\path=%s\npreferences\\firstrun=Y\n' "$scratch/data" \
    >"$scratch/config/vantrel/vantrel3.ini"
export XDG_CONFIG_HOME="$scratch/config"

run=("$build/bin/vantrel3" "${@:-/s}")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-sample: no display here, so the saver runs on a virtual one (Xvfb) for 20 seconds" >&2
    run=(timeout 20 xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
echo "run-sample: any four key presses or mouse moves end the saver" >&2
"${run[@]}" || true
