#!/usr/bin/env bash
# The idle watcher, on the display that the environment names (X11 or Wayland):
#   idle_to_saver_ms[SUFFIX]   from the idle event to the saver's first frame (its splash), the
#                              median of three, both read off the monotonic clock the two
#                              processes share (VANTREL_TRACE_STARTUP)
#   watcher_cpu_percent        with "cpu": the share of a core a waiting watcher takes over 60 s
# Usage: watcher.sh VANTREL3 SUFFIX [cpu]
set -euo pipefail
program=$1 suffix=$2
log=$(mktemp)
watcher=
# The saver (the watcher's child) may have ended already: nothing to end is no failure.
end_saver() { pkill -P "$watcher" 2>/dev/null || true; }
end_watcher() {
    [ -z "$watcher" ] && return 0
    end_saver
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    watcher=
}
trap 'end_watcher; rm -f "$log"' EXIT

VANTREL_IDLE_SECONDS=2 VANTREL_TRACE_STARTUP=1 "$program" --watch-idle 2>"$log" &
watcher=$!
times=()
for run in 1 2 3; do
    for _ in $(seq 300); do
        [ "$(grep -c 'first frame at' "$log")" -ge "$run" ] && break
        sleep 0.1
    done
    idle=$(grep -o 'starting the saver at [0-9]*' "$log" | sed -n "${run}p" | grep -o '[0-9]*$')
    frame=$(grep -o 'first frame at [0-9]*' "$log" | sed -n "${run}p" | grep -o '[0-9]*$')
    [ -n "$idle" ] && [ -n "$frame" ] || { echo "# the watcher did not start the saver" >&2; cat "$log" >&2; exit 1; }
    times+=($((frame - idle)))
    end_saver # the watcher waits for the next idle time
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
echo "idle_to_saver_ms$suffix $median ms"
end_watcher

if [ "${3:-}" = cpu ]; then
    VANTREL_IDLE_SECONDS=3600 "$program" --watch-idle 2>/dev/null &
    watcher=$!
    sleep 3 # started and waiting
    cpu_ns() { cat /proc/"$watcher"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'; }
    before=$(cpu_ns)
    sleep 60
    after=$(cpu_ns)
    awk -v ns=$((after - before)) 'BEGIN { printf "watcher_cpu_percent %.4f %%\n", ns / 60e9 * 100 }'
fi
