#!/usr/bin/env bash
# The idle watcher in KWin, on its virtual backend with two outputs: it counts idle time through
# ext_idle_notifier_v1 and starts the saver after the idle time, whose windows KWin matches to
# the settings' menu entry; keys end it and it comes again after the idle time; while Plasma's
# power management (powerdevil) holds an inhibition of the screen's settings, as a video player
# in Plasma makes it, the watcher holds the saver back, and starts it once the inhibition is
# released.
# Usage: test-kwin.sh PATH/TO/vantrel3
set -euo pipefail
# shellcheck source=idle-watcher.sh
source "$(dirname "$0")/idle-watcher.sh"
idle_test_begin "$@"
idle_test_needs kwin_wayland:kwin-wayland gdbus:libglib2.0-bin

step "KWin starts with two outputs"
start_kwin 2 || fail "KWin did not start"

step "the watcher starts, on KWin's idle protocol, serving the inhibitors of its own bus"
watcher_started=$EPOCHREALTIME
start_watcher
await_line "vantrel3: starting the saver after $IDLE_SECONDS s of inactivity\
 (ext_idle_notifier_v1; serving org.freedesktop.ScreenSaver)"

expect_first_saver "$watcher_started"

step "the saver's windows are known by the menu entry of the settings"
expect_menu_app_id "$SAVER_PID" "the saver"

expect_saver_again

step "while Plasma's power management holds the screen on, the saver stays away"
start_powerdevil || fail "powerdevil did not start"
hold_plasma_inhibition || fail "powerdevil holds no inhibition"
held_back="vantrel3: idle, but Plasma's power management holds the screen on"
end_saver
stays_away $((IDLE_SECONDS + 3))
[ "$(said "$held_back")" -ge 1 ] || fail "the watcher did not say: $held_back"
echo "  the watcher said $(said "$held_back") times: $held_back"

step "once the inhibition is released, the saver comes"
release_inhibitor
released=$EPOCHREALTIME
await_saver 3
echo "  it came $(seconds_since "$released") s after the release"
