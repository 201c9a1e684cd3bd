#!/usr/bin/env bash
# The idle watcher in mutter, headless with two virtual monitors: it counts idle time through
# GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor) and starts the saver
# after the idle time; keys, from a remote desktop session, end it; and it comes again after
# the idle time.
# Usage: test-mutter.sh PATH/TO/vantrel3
set -euo pipefail
# shellcheck source=idle-watcher.sh
source "$(dirname "$0")/idle-watcher.sh"
idle_test_begin "$@"
idle_test_needs mutter:mutter

step "mutter starts with two virtual monitors"
start_mutter 2 || fail "mutter did not start"

step "the watcher starts, on GNOME's idle monitor, serving the inhibitors of its own bus"
watcher_started=$EPOCHREALTIME
start_watcher
await_line "vantrel3: starting the saver after $IDLE_SECONDS s of inactivity\
 (org.gnome.Mutter.IdleMonitor; serving org.freedesktop.ScreenSaver)"

expect_first_saver "$watcher_started"

expect_saver_again

step "keys end it again"
end_saver
