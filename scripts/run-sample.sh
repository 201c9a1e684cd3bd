#!/usr/bin/env bash
# Installs what is missing, builds Vantrel, and runs the saver on the bundled sample data folder.
# Your own settings are left alone: the run uses a settings store of its own, in a scratch
# folder, whose data folder is a copy of sample/Vantrel. Pass another switch to try other modes
# (for example: scripts/run-sample.sh /c).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build" -j"$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/sample/Vantrel" "$scratch/data"
mkdir -p "$scratch/config/vantrel"
printf '[vantrel]\nsettings\\path=%s\n' "$scratch/data" >"$scratch/config/vantrel/vantrel3.ini"
export XDG_CONFIG_HOME="$scratch/config"

run=("$root/build/bin/vantrel3" "${@:-/s}")
if [ -z "${DISPLAY:-}" ]; then
    echo "run-sample: no display here, so the saver runs on a virtual one (Xvfb)" >&2
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
echo "run-sample: the start-up modes and the settings store work so far; the saver window," \
    "the splash and the settings dialog are still being built, and say so below." >&2
"${run[@]}"
echo "run-sample: the data folder got its albums and sounds folders:" >&2
ls "$scratch/data" >&2
