#!/usr/bin/env bash
# Takes the README's screenshots on a virtual screen (Xvfb): the saver full screen on the sample
# pictures, and the preview inside a small host window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs"
"$root/scripts/setup.sh" run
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

# Two upright photos side by side, each with its album and date: a play list of two portraits
# with the show's options PORTRAIT_PAIRS and CAPTION on (the date is the files' own here).
mkdir -p "$scratch/data/albums/Portraits"
for n in 1 2; do
    convert "$scratch/data/albums/Coast/Coast 000$n.jpg" -crop 600x1000+$((300 * n))+0 +repage \
        "$scratch/data/albums/Portraits/Portrait 000$n.jpg"
    touch -d "2024-05-1$n 12:00" "$scratch/data/albums/Portraits/Portrait 000$n.jpg"
done
printf '%s\n' "$scratch/data/albums/Portraits/Portrait 0001.jpg" \
    "$scratch/data/albums/Portraits/Portrait 0002.jpg" >"$scratch/data/playlist.txt"
cp "$scratch/config/vantrel/vantrel3.ini" "$scratch/plain.ini"
printf 'show\\caption=1\nshow\\portrait_pairs=1\n' >>"$scratch/config/vantrel/vantrel3.ini"
"$root/build/bin/vantrel3" /s &
pids+=($!)
sleep 6
import -window root "$out/screenshot-caption-pair.png"
kill "${pids[-1]}"
cp "$scratch/plain.ini" "$scratch/config/vantrel/vantrel3.ini"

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
kill "${pids[-1]}" "${pids[-2]}"

# The settings dialog, page by page: its toolbar buttons sit along the top, 880 twips apart.
"$root/build/bin/vantrel3" /c &
pids+=($!)
for _ in $(seq 100); do
    dialog=$(xdotool search --name "Vantrel Settings" 2>/dev/null | head -n 1) && [ -n "$dialog" ] && break
    sleep 0.1
done
sleep 1
button() { xdotool mousemove --window "$dialog" $(((75 + 880 * $1 + 440) / 15)) 23 click 1; sleep 1; }
xdotool mousemove --window "$dialog" 370 200 click 1 # a picture of the first album
sleep 1.5
import -window "$dialog" "$out/screenshot-pictures.png"
button 2
import -window "$dialog" "$out/screenshot-options.png"
button 3
import -window "$dialog" "$out/screenshot-sounds.png"
echo "screenshots: $out/screenshot-*.png"
