#!/usr/bin/env bash
# Runs one test program with a throw-away home, so no test ever touches the real user's files.
# Usage: run-isolated.sh [--x11] program [args...]
# With --x11 the program gets an X server of its own (Xvfb); otherwise Qt's offscreen platform.
set -euo pipefail
x11=0
if [ "${1:-}" = "--x11" ]; then x11=1; shift; fi
home=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-test.XXXXXX")
trap 'chmod -R u+w "$home" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
export TMPDIR="$home/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ "$x11" = 1 ]; then
    export QT_QPA_PLATFORM=xcb
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset -nolisten tcp" "$@"
else
    export QT_QPA_PLATFORM=offscreen
    unset DISPLAY
    exec "$@"
fi
