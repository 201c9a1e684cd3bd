#!/usr/bin/env bash
# The idle watcher in sway (1.7: org_kde_kwin_idle), headless with two outputs: it starts the
# saver after the idle time, full screen on both outputs; a second saver does not start beside
# it; keys end it and the watcher starts it again after the idle time; while a client holds an
# idle inhibitor (zwp_idle_inhibit_manager_v1) sway tells no idleness, and the saver stays away
# until the inhibitor goes.
# Usage: test-sway.sh PATH/TO/vantrel3
set -euo pipefail
# shellcheck source=idle-watcher.sh
source "$(dirname "$0")/idle-watcher.sh"
idle_test_begin "$@"
idle_test_needs sway:sway grim:grim

step "sway starts with two outputs"
start_sway 2 || fail "sway did not start"
mapfile -t screens < <(outputs)
# What the outputs show with nothing on them: sway's grey.
for screen in "${screens[@]}"; do
    screenshot "$screen" "$scratch/empty-$screen.png" || fail "no screenshot of $screen"
done

step "the settings dialog's windows are known by the menu entry that opens them"
"$program" /c >>"$WATCHER_LOG" 2>&1 &
dialog=$!
expect_menu_app_id "$dialog" "the settings dialog"
kill "$dialog"
wait "$dialog" 2>/dev/null || true

step "the watcher starts, on sway's idle protocol, serving the inhibitors of its own bus"
watcher_started=$EPOCHREALTIME
start_watcher
await_line "vantrel3: starting the saver after $IDLE_SECONDS s of inactivity (org_kde_kwin_idle;\
 serving org.freedesktop.ScreenSaver)"

step "a second watcher sees the first, and ends"
second=$("$program" --watch-idle 2>&1) || fail "the second watcher failed: $second"
[ "$second" = "vantrel3: the idle watcher runs already (process $watcher)" ] ||
    fail "the second watcher said: $second"

expect_first_saver "$watcher_started"

step "the saver covers both outputs with pictures on black, the trivia along the first's bottom"
band=band
for screen in "${screens[@]}"; do
    await_covered "$screen" "$scratch/empty-$screen.png" $band
    echo "  $screen: $COVER"
    band=
done

step "the saver's windows are known by the menu entry of the settings"
expect_menu_app_id "$SAVER_PID" "the saver"

step "a second saver ends at once, and the first goes on"
second_started=$EPOCHREALTIME
timeout 20 "$program" /s >>"$WATCHER_LOG" 2>&1 ||
    fail "the second saver failed or ran on (status $?)"
echo "  it ended after $(seconds_since "$second_started") s"
at_least 10 "$second_started" && fail "the second saver took 10 s and more to end"
if ! kill -0 "$SAVER_PID" 2>/dev/null || ! saver_running; then fail "the first saver ended"; fi

expect_saver_again

step "while a client holds an idle inhibitor, the saver stays away"
hold_idle_inhibitor || fail "no idle inhibitor"
end_saver
stays_away $((IDLE_SECONDS + 3))

step "once the inhibitor goes, the saver comes"
release_inhibitor
released=$EPOCHREALTIME
await_saver 3
echo "  it came $(seconds_since "$released") s after the inhibitor went"
