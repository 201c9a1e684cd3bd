#!/usr/bin/env bash
# The README's run command as a new user meets it, on this build: the saver finds its decoding
# helper by itself and the screen shows the sample's pictures, not an empty background or the
# words of an outage. Runs inside run-isolated.sh --x11.
# Usage: test-run-sample.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail
root=$1
export VANTREL_BUILD=$2 VANTREL_SKIP_SETUP=1
unset VANTREL_DECODE_HELPER # the program must find its own
log=$TMPDIR/run-sample.log
shot=$TMPDIR/screen.png
setsid "$root/scripts/run-sample.sh" >"$log" 2>&1 &
group=$!
# The run ends whole before the test does: the saver, its helpers and the script's own tidying.
stop() {
    kill -- -"$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 -- -"$group" 2>/dev/null || break
        sleep 0.1
    done
}
trap stop EXIT

# The sample's landscapes are colourful; the background and the words of an outage are grey.
colour=0
for _ in $(seq 60); do
    sleep 0.5
    import -window root "$shot" 2>/dev/null || continue
    colour=$(convert "$shot" -colorspace HSL -channel G -separate +channel -format '%[fx:mean]' info:)
    awk -v c="$colour" 'BEGIN { exit !(c > 0.2) }' && break
done
if ! awk -v c="$colour" 'BEGIN { exit !(c > 0.2) }'; then
    echo "no picture on the screen (mean saturation $colour); the run said:" >&2
    cat "$log" >&2
    exit 1
fi
if grep -q "cannot be shown\|skipped for now" "$log"; then
    echo "the run reports a decoding outage:" >&2
    cat "$log" >&2
    exit 1
fi
echo "a picture on the screen (mean saturation $colour)"
