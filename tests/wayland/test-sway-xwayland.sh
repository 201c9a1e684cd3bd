#!/usr/bin/env bash
# The saver as an X11 program under sway's Xwayland: it covers both outputs (a tiling window
# manager would otherwise tile it onto the first one) and ends on keys.
# Usage: test-sway-xwayland.sh VANTREL3
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compositors.sh"
shots=$(mktemp -d)
trap 'stop_compositor; rm -rf "$shots"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

COMPOSITOR_XWAYLAND=1 start_sway 2 640x360
QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=sway "$program" /s &
saver=$!

# sway's empty background is grey; the saver's is black on every output.
covered() { # output
    screenshot "$1" "$shots/$1.png" &&
        [ "$(convert "$shots/$1.png" -crop 1x1+320+100 -format '%[fx:int(255*r)]' info:)" = 0 ]
}
for output in $(outputs); do
    for _ in $(seq 100); do covered "$output" && break; sleep 0.2; done
    covered "$output" || fail "the saver does not cover $output"
    echo "ok: the saver covers $output"
done
for _ in $(seq 10); do
    press_key a a a a
    sleep 0.5
    kill -0 "$saver" 2>/dev/null || break
done
kill -0 "$saver" 2>/dev/null && fail "keys did not end the saver"
wait "$saver" || fail "the saver ended with status $?"
echo "ok: keys end the saver"
