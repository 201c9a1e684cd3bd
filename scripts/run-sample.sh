#!/usr/bin/env bash
# Installs what is missing, builds Vantrel, and runs the saver on the sample data folder: two
# albums of pictures, a few sounds and the quotes and facts, made by scripts/make-sample.sh.
# Your own settings and desktop are left alone: the run uses a settings store of its own in a
# scratch folder (which also keeps the first run from changing your wallpaper).
# Another switch tries another mode, for example: scripts/run-sample.sh /c
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Only the program it runs: the tests have a build of their own (scripts/run-tests.sh).
build="$root/build-run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target vantrel3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$root/scripts/make-sample.sh" "$scratch/data"
mkdir -p "$scratch/config/vantrel"
printf '[vantrel]\nsettings\\path=%s\npreferences\\firstrun=Y\n' "$scratch/data" \
    >"$scratch/config/vantrel/vantrel3.ini"
export XDG_CONFIG_HOME="$scratch/config"

run=("$build/bin/vantrel3" "${@:-/s}")
if [ -z "${DISPLAY:-}" ]; then
    echo "run-sample: no display here, so the saver runs on a virtual one (Xvfb) for 20 seconds" >&2
    run=(timeout 20 xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
echo "run-sample: any four key presses or mouse moves end the saver" >&2
"${run[@]}" || true
