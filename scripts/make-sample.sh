#!/usr/bin/env bash
# Makes the sample data folder: two albums of landscape pictures, a few sounds and the quotes and
# facts list. Everything is made here, from ImageMagick and sox; nothing is downloaded.
# Usage: make-sample.sh DATA_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=${1:?usage: make-sample.sh DATA_FOLDER}
mkdir -p "$data/albums/Coast" "$data/albums/Highlands" "$data/sounds/Chimes"

# A landscape: a sky gradient, a fractal ground and a sun, like a photograph seen from afar.
landscape() { # file, seed, sky top, sky bottom, ground colours
    local file=$1 seed=$2
    convert -size 1600x480 "gradient:$3-$4" \
        \( -size 1600x520 -seed "$seed" "plasma:$5" -blur 0x2 \) -append \
        -fill '#fff3b0' -draw "circle $((300 + seed % 900)),230 $((340 + seed % 900)),230" \
        -quality 90 "$file"
}
landscape "$data/albums/Coast/Coast 0001.jpg" 11 '#1d5fa8' '#f6c27a' 'steelblue-seagreen'
landscape "$data/albums/Coast/Coast 0002.jpg" 23 '#0e3b74' '#ff9a5a' 'navy-teal'
landscape "$data/albums/Coast/Coast 0003.jpg" 37 '#3f86c9' '#d8ecff' 'cadetblue-khaki'
landscape "$data/albums/Highlands/Highlands 0001.jpg" 41 '#26436e' '#e7a36b' 'darkolivegreen-goldenrod'
landscape "$data/albums/Highlands/Highlands 0002.jpg" 53 '#4b79b4' '#f2e2c4' 'forestgreen-sienna'
landscape "$data/albums/Highlands/Highlands 0003.jpg" 67 '#1a2a4a' '#c86b5a' 'darkgreen-peru'

# Two chimes as wave files, and a short tune as MIDI.
sox -n -r 44100 -c 2 "$data/sounds/Chimes/Morning chime.wav" synth 2.5 pluck C5 pluck E5 pluck G5 \
    fade 0 2.5 1.5 gain -6
sox -n -r 44100 -c 2 "$data/sounds/Chimes/Evening bell.wav" synth 3 sine A4 sine E5 \
    fade 0.05 3 2.5 gain -10
tune() { # a format-0 MIDI file: tempo 120, vibraphone, one quarter note per pitch
    local track="\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x0b" note
    for note in 3c 40 43 48 43 40 3c; do
        track+="\x00\x90\x$note\x60\x60\x80\x$note\x40"
    done
    track+="\x00\xff\x2f\x00"
    local length
    length=$(printf "$track" | wc -c)
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk'
    printf "\\x$(printf %02x $((length >> 24 & 255)))\\x$(printf %02x $((length >> 16 & 255)))"
    printf "\\x$(printf %02x $((length >> 8 & 255)))\\x$(printf %02x $((length & 255)))"
    printf "$track"
}
tune >"$data/sounds/Chimes/Little tune.mid"

printf '%s\r\n' "$data/sounds/Chimes/Morning chime.wav" "$data/sounds/Chimes/Little tune.mid" \
    "$data/sounds/Chimes/Evening bell.wav" >"$data/sounds.txt"
cp "$root/sample/vn.dll" "$data/vn.dll"
