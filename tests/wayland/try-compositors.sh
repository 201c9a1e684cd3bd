#!/usr/bin/env bash
# Runs the saver ("vantrel3 /s") on the sample pictures in each headless compositor that
# compositors.sh starts, with two outputs: takes a screenshot of each output after a few seconds,
# then presses Escape until the saver ends, and says how each went.
# Usage: tests/wayland/try-compositors.sh [-o FOLDER] [sway|sway-x11|mutter|mutter-nested|kwin]...
# Without names it tries them all; sway-x11 is sway with the saver on Xwayland (Qt's xcb).
# The screenshots and the saver's output go to FOLDER, a new folder under /tmp unless given.
# VANTREL3 names the program to run, build/bin/vantrel3 unless set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=
if [ "${1:-}" = -o ]; then
    out=$2
    shift 2
fi
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-compositors.XXXXXX")
mkdir -p "$out"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(sway sway-x11 mutter mutter-nested kwin)
program=${VANTREL3:-$root/build/bin/vantrel3}
[ -x "$program" ] || { echo "no program to run: $program" >&2; exit 1; }

# shellcheck source=compositors.sh
source "$here/compositors.sh"
scratch=$(mktemp -d)
saver=
cleanup() {
    if [ -n "$saver" ]; then kill "$saver" 2>/dev/null || true; fi
    stop_compositor
    rm -rf "$scratch"
}
trap cleanup EXIT

# The saver's own home, never the user's: the sample pictures, sound off, past its first run.
"$root/scripts/make-sample.sh" "$scratch/data" >/dev/null
mkdir -p "$scratch/home" "$scratch/config/vantrel" "$scratch/share" "$scratch/cache"
printf '[vantrel]\nsettings\\path=%s\nproperties\\mute=1\npreferences\\firstrun=Y\n' \
    "$scratch/data" >"$scratch/config/vantrel/vantrel3.ini"
saver_env=(HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/share"
    XDG_CACHE_HOME="$scratch/cache" SDL_AUDIODRIVER=dummy)
helper=$(dirname "$program")/vantrel-decode
[ -x "$helper" ] && saver_env+=(VANTREL_DECODE_HELPER="$helper")
[ -x "${helper%-decode}-sound" ] && saver_env+=(VANTREL_SOUND_HELPER="${helper%-decode}-sound")

# What a screenshot shows: an output that no window covers is all one colour (sway's grey, or
# black).
describe() { # file
    local mean deviation
    read -r mean deviation < <(convert "$1" -colorspace Gray \
        -format '%[fx:mean] %[fx:standard_deviation]\n' info: 2>/dev/null) || true
    if [ -z "$deviation" ]; then
        echo "not a picture"
    elif awk -v d="$deviation" 'BEGIN { exit !(d < 0.01) }'; then
        echo "all one colour (brightness $mean): nothing covers it"
    else
        echo "brightness $mean, deviation $deviation"
    fi
}

try() { # name
    local name=$1 qpa=wayland started
    started=$(date +%s.%N)
    case "$name" in
    sway) start_sway 2 || return 1 ;;
    sway-x11) start_sway 2 || return 1; qpa=xcb ;;
    mutter) start_mutter 2 || return 1 ;;
    mutter-nested) start_mutter_nested 2 || return 1 ;;
    kwin) start_kwin 2 || return 1 ;;
    *) echo "$name: there is no such compositor here" >&2; return 1 ;;
    esac
    echo "$name: $COMPOSITOR ready in $(echo "$(date +%s.%N) - $started" | bc) s," \
        "outputs: $(outputs | tr '\n' ' ')"
    if [ "$qpa" = xcb ] && [ -z "${DISPLAY:-}" ]; then
        echo "$name: no Xwayland to run the saver on" >&2
        return 1
    fi

    env "${saver_env[@]}" QT_QPA_PLATFORM=$qpa "$program" /s >"$out/$name.log" 2>&1 &
    saver=$!
    sleep 4
    if ! kill -0 "$saver" 2>/dev/null; then
        echo "$name: the saver ended by itself; see $out/$name.log" >&2
        saver=
        return 1
    fi
    local output shot
    for output in $(outputs); do
        shot=$out/$name-$output.png
        if screenshot "$output" "$shot" 2>/dev/null; then
            echo "$name: $output $(output_geometry "$output"): $shot, $(describe "$shot")"
        else
            echo "$name: $output $(output_geometry "$output"): no screenshot"
        fi
    done

    # The saver lets the first three inputs after each new picture pass, so the fourth ends it:
    # four keys in a row, 0.1 s apart, and again should a new picture have come between them.
    local bursts=0
    while kill -0 "$saver" 2>/dev/null && [ $bursts -lt 3 ]; do
        press_key Escape Escape Escape Escape || echo "$name: the keys were not pressed" >&2
        bursts=$((bursts + 1))
        sleep 1
    done
    if kill -0 "$saver" 2>/dev/null; then
        echo "$name: FAIL: the saver still runs after $bursts times four presses of Escape"
        kill "$saver" 2>/dev/null || true
        wait "$saver" 2>/dev/null || true
        saver=
        return 1
    fi
    wait "$saver" 2>/dev/null || true
    saver=
    echo "$name: the saver ended after $bursts times four presses of Escape"
}

failed=()
for name in "${names[@]}"; do
    try "$name" || failed+=("$name")
    stop_compositor
done
echo "screenshots and logs: $out"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
