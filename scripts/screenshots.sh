#!/usr/bin/env bash
# Takes the README's screenshots on a virtual screen (Xvfb): the saver full screen on the sample
# pictures, and the preview inside a small host window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build" -j"$(nproc)" >/dev/null

scratch=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
"$root/scripts/make-sample.sh" "$scratch/data"
mkdir -p "$scratch/config/vantrel"
printf '[vantrel]\nsettings\\path=%s\nproperties\\mute=1\nproperties\\trans_effect=1\npreferences\\firstrun=Y\n' \
    "$scratch/data" >"$scratch/config/vantrel/vantrel3.ini"
export XDG_CONFIG_HOME="$scratch/config" SDL_AUDIODRIVER=dummy
Xvfb :91 -screen 0 1280x800x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:91
sleep 1

"$root/build/bin/vantrel3" /s &
pids+=($!)
sleep 6 # the splash, then the first picture
import -window root "$out/screenshot-saver.png"
kill "${pids[-1]}"

# A host window of 400 x 300, as a display settings dialog would offer one.
convert -size 400x300 xc:'#2b2b2b' "$scratch/host.png"
display -title "Preview host" -geometry +100+100 "$scratch/host.png" &
pids+=($!)
for _ in $(seq 50); do
    host=$(xdotool search --name "Preview host" 2>/dev/null | head -n 1) && [ -n "$host" ] && break
    sleep 0.1
done
"$root/build/bin/vantrel3" /p "$host" &
pids+=($!)
sleep 3
import -window "$host" "$out/screenshot-preview.png"
echo "screenshots: $out/screenshot-saver.png $out/screenshot-preview.png"
