#!/usr/bin/env bash
# The idle watcher in mutter, headless with two virtual monitors: it counts idle time through
# GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor) and starts the saver
# the idle time after the last input, also when that input came after the watcher began to
# wait and the session had been idle for a while before; keys, from a remote desktop session,
# end it; and it comes again after the idle time.
# Usage: test-mutter.sh PATH/TO/vantrel3
set -euo pipefail
# shellcheck source=idle-watcher.sh
source "$(dirname "$0")/idle-watcher.sh"
idle_test_begin "$@"
idle_test_needs mutter:mutter gdbus:libglib2.0-bin
# Long enough that a key 3 s after the watcher starts comes well before the idle time is up.
IDLE_SECONDS=5
KEY_AFTER=3
IDLE_BEFORE=4

idle_ms() { # the idle time so far, as GNOME's idle monitor tells it
    timeout 5 gdbus call --session --dest org.gnome.Mutter.IdleMonitor \
        --object-path /org/gnome/Mutter/IdleMonitor/Core \
        --method org.gnome.Mutter.IdleMonitor.GetIdletime | sed -n 's/^(uint64 \([0-9]*\),)$/\1/p'
}
idle_at_least() { # milliseconds
    local ms
    ms=$(idle_ms) && [ -n "$ms" ] && [ "$ms" -ge "$1" ]
}

step "mutter starts with two virtual monitors"
start_mutter 2 || fail "mutter did not start"

step "the session has been idle for $IDLE_BEFORE s before the watcher starts"
deadline=$((SECONDS + IDLE_TEST_TIMEOUT))
until idle_at_least $((IDLE_BEFORE * 1000)); do
    [ "$SECONDS" -lt "$deadline" ] || fail "mutter counts no $IDLE_BEFORE s of idle time"
    sleep 0.1
done

step "the watcher starts, on GNOME's idle monitor, serving the inhibitors of its own bus"
start_watcher
await_line "vantrel3: starting the saver after $IDLE_SECONDS s of inactivity\
 (org.gnome.Mutter.IdleMonitor; serving org.freedesktop.ScreenSaver)"
armed=$EPOCHREALTIME

step "a key $KEY_AFTER s after the watcher began to wait starts the idle time again"
sleep "$(awk -v armed="$armed" -v now="$EPOCHREALTIME" -v after=$KEY_AFTER \
    'BEGIN { wait = armed + after - now; printf "%.2f", (wait > 0 ? wait : 0) }')"
press_key Shift_L || fail "the key was not pressed"
key=$EPOCHREALTIME
idle=$(idle_ms) && [ -n "$idle" ] || fail "GNOME's idle monitor does not answer"
[ "$idle" -lt 1000 ] || fail "mutter counts $idle ms of idle time just after the key"
[ "$(said "$SAVER_STARTED")" -eq 0 ] || fail "the saver came before the key"

step "the saver comes $IDLE_SECONDS s after that key, not later by the idle time before it"
_await "the watcher's idle event" _said_at_least 1 "$SAVER_STARTED"
came=$(seconds_since "$key")
at_least "$IDLE_SECONDS" "$key" || fail "the saver came $came s after the key"
# Too late by the idle time there was before the watcher waited: the watch counted from then.
at_least $((IDLE_SECONDS + IDLE_BEFORE - 1)) "$key" &&
    fail "the saver came $came s after the key: the idle time before the watcher counted"
echo "  it came $came s after the key"
await_saver 1

expect_saver_again

step "keys end it again"
end_saver
