#!/usr/bin/env bash
# Runs one test program with a throw-away home, so no test ever touches the real user's files.
# Usage: run-isolated.sh [--x11] program [args...]
# With --x11 the program gets an X server of its own (Xvfb); otherwise Qt's offscreen platform.
set -euo pipefail
x11=0
if [ "${1:-}" = "--x11" ]; then x11=1; shift; fi
home=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-test.XXXXXX")
xvfb_pid=
cleanup() {
    # Tidying up never decides the test's result: files that go while they are walked (a
    # program of the test still ending) must not fail a test that passed.
    set +e
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    chmod -R u+w "$home" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
export TMPDIR="$home/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW XDG_CURRENT_DESKTOP DESKTOP_SESSION
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ "$x11" = 1 ]; then
    # The server picks a free display itself and writes its number once it is ready, so tests
    # running side by side never race for one.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$home/display" \
        >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$home/display" ] && break
        sleep 0.05
    done
    [ -s "$home/display" ] || { echo "Xvfb did not start:" >&2; cat "$home/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$home/display")" QT_QPA_PLATFORM=xcb
else
    export QT_QPA_PLATFORM=offscreen
    unset DISPLAY
fi
"$@"
