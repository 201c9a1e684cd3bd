# shellcheck shell=bash
# What the idle watcher's tests in headless Wayland compositors share (test-sway.sh,
# test-mutter.sh, test-kwin.sh): a home and pictures of their own, the real watcher
# (`vantrel3 --watch-idle`) on the compositor's display, and waiting for what it does.
#
# Sourced by a test script, which then starts a compositor of compositors.sh:
#     source "$(dirname "$0")/idle-watcher.sh"
#     idle_test_begin "$@"          # the program's path; the EXIT trap ends all that was started
#     idle_test_needs sway:sway     # commands beyond the common ones, with their packages
#     start_sway 2 || fail "sway did not start"
#     start_watcher
#     await_saver 1                 # the watcher's first saver runs
#     end_saver                     # keys end it
#
# The watcher waits IDLE_SECONDS of inactivity; a wait for something that should come is at most
# IDLE_TEST_TIMEOUT seconds (30 unless set), generous for a busy machine. The saver's lock tells
# whether one runs: it is flocked while a saver runs. With IDLE_TEST_KEEP set to a folder, the
# watcher's log and the screenshots are copied there at the end.
#
#   idle_test_needs COMMAND:PACKAGE...
#                           fails at once, naming the Debian packages, where commands are missing
#   step TEXT               says what is checked next
#   fail TEXT               says what went wrong, with the end of the logs, and exits 1
#   start_watcher           the watcher, in the background; its output goes to WATCHER_LOG
#   said LINE               how many lines of the watcher's are exactly LINE
#   await_line LINE [N]     waits until the watcher has said LINE N times (1 unless given)
#   saver_running           whether a saver runs (holds its lock)
#   await_saver N           waits until the watcher has started its Nth saver and it runs; sets
#                           SAVER_PID
#   end_saver               presses keys until the saver has ended; sets LAST_KEY (EPOCHREALTIME)
#   expect_first_saver SINCE
#                           checks that the watcher's first saver comes, IDLE_SECONDS or more
#                           after SINCE (an EPOCHREALTIME)
#   expect_saver_again      checks that keys end the saver and that the watcher starts the next
#                           one IDLE_SECONDS or more after the last key
#   stays_away SECONDS      checks that no saver starts in that time
#   await_covered OUTPUT BACKGROUND [band]
#                           waits until a screenshot of OUTPUT shows the saver over it: a
#                           picture on black, nothing of BACKGROUND (a screenshot of the output
#                           before), and with "band", the band of text along its bottom; sets
#                           COVER, what the last screenshot showed
#   expect_menu_app_id PID WHAT
#                           checks that the windows of a process (sway, KWin) have for their app
#                           id the name of the desktop file the package ships for the menus, by
#                           which the desktop shows that entry's name and icon for them
#   seconds_since TIME      the seconds since an EPOCHREALTIME, to a tenth
#   at_least SECONDS TIME   whether at least SECONDS passed from TIME to now
#
# Needs dbus, wayland-utils, python3-gi, imagemagick, util-linux and procps, and each
# compositor's packages.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=compositors.sh
source "$here/compositors.sh"

IDLE_SECONDS=3
IDLE_TEST_TIMEOUT=${IDLE_TEST_TIMEOUT:-30}
SAVER_STARTED="vantrel3: idle: starting the saver"
WATCHER_LOG=
SAVER_PID=
LAST_KEY=
COVER=
program=
scratch=
watcher=
started=

idle_test_begin() { # program
    program=${1:-}
    if [ ! -x "$program" ]; then
        echo "usage: $0 PATH/TO/vantrel3 (not an executable: '$program')" >&2
        exit 2
    fi
    program=$(realpath "$program")
    idle_test_needs dbus-daemon:dbus wayland-info:wayland-utils convert:imagemagick \
        setpriv:util-linux pgrep:procps
    /usr/bin/python3 -c 'import gi' 2>/dev/null || fail "this test needs python3-gi"
    started=$EPOCHREALTIME
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-idle.XXXXXX")
    trap _idle_test_end EXIT
    WATCHER_LOG=$scratch/watcher.log
    : >"$WATCHER_LOG"

    # A home of the test's own, whoever runs it: the settings and pictures below, and nothing
    # of the user's is read or written.
    export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/share \
        XDG_CACHE_HOME=$scratch/cache XDG_STATE_HOME=$scratch/state
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/vantrel" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
        "$XDG_STATE_HOME"
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION XSCREENSAVER_WINDOW
    export QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy
    export VANTREL_DECODE_HELPER=${VANTREL_DECODE_HELPER:-$(dirname "$program")/vantrel-decode}
    export VANTREL_SOUND_HELPER=${VANTREL_SOUND_HELPER:-$(dirname "$program")/vantrel-sound}
    export COMPOSITOR_TIMEOUT=$IDLE_TEST_TIMEOUT COMPOSITOR_XWAYLAND=0

    # Two pictures narrower than the outputs, so that black stands beside them, and the trivia
    # the saver shows in a band along the bottom of the first output. No effect between
    # pictures and no sound; past the first run.
    local data=$scratch/data root
    root=$(cd "$here/../.." && pwd)
    mkdir -p "$data/albums/Test"
    convert -size 800x500 gradient:navy-orange "$data/albums/Test/one.jpg"
    convert -size 800x500 gradient:darkgreen-khaki "$data/albums/Test/two.jpg"
    cp "$root/sample/vn.dll" "$data/vn.dll"
    printf '[vantrel]\nsettings\\path=%s\nproperties\\mute=1\nproperties\\trans_effect=1\n%s\n' \
        "$data" 'preferences\firstrun=Y' >"$XDG_CONFIG_HOME/vantrel/vantrel3.ini"
}

# The saver (the watcher's child) and the watcher end first, then the compositor.
_idle_test_end() {
    local status=$? children=''
    if [ -n "$watcher" ]; then
        children=$(pgrep -P "$watcher" || true)
        kill "$watcher" 2>/dev/null || true
        wait "$watcher" 2>/dev/null || true
        local child
        for child in $children; do kill "$child" 2>/dev/null || true; done
    fi
    stop_compositor
    if [ -n "${IDLE_TEST_KEEP:-}" ] && [ -n "$scratch" ]; then
        mkdir -p "$IDLE_TEST_KEEP"
        cp "$WATCHER_LOG" "$IDLE_TEST_KEEP/" 2>/dev/null || true
        cp "$scratch"/*.png "$IDLE_TEST_KEEP/" 2>/dev/null || true
    fi
    [ -z "$scratch" ] || rm -rf "$scratch"
    if [ "$status" = 0 ]; then
        echo "PASS ($(seconds_since "$started") s)"
    fi
    exit "$status"
}

idle_test_needs() { # command:package...
    local need missing=()
    for need; do
        command -v "${need%%:*}" >/dev/null 2>&1 || missing+=("${need#*:}")
    done
    [ ${#missing[@]} -eq 0 ] || fail "this test needs these packages: ${missing[*]}"
}

step() { # text
    echo "- $*"
}

fail() { # text
    {
        echo "FAIL: $*"
        echo "--- the end of what the watcher and its savers said:"
        tail -n 30 "$WATCHER_LOG" 2>/dev/null
        if [ -s "${COMPOSITOR_LOG:-}" ]; then
            echo "--- the end of $COMPOSITOR's log:"
            tail -n 20 "$COMPOSITOR_LOG"
        fi
    } >&2
    exit 1
}

seconds_since() { # EPOCHREALTIME
    awk -v from="$1" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }'
}

at_least() { # seconds, EPOCHREALTIME
    awk -v least="$1" -v from="$2" -v to="$EPOCHREALTIME" 'BEGIN { exit !(to - from >= least) }'
}

start_watcher() {
    # The watcher starts its savers with its own environment: on the compositor's display too.
    VANTREL_IDLE_SECONDS=$IDLE_SECONDS "$program" --watch-idle >>"$WATCHER_LOG" 2>&1 &
    watcher=$!
}

said() { # line
    grep -cxF -- "$1" "$WATCHER_LOG" || true
}

_watcher_alive() {
    [ -n "$watcher" ] && _compositor_running "$watcher"
}

# Waits until a command succeeds; fails the test when the watcher ends meanwhile, or after
# IDLE_TEST_TIMEOUT seconds.
_await() { # what is awaited, command...
    local what=$1 deadline=$((SECONDS + IDLE_TEST_TIMEOUT))
    shift
    until "$@"; do
        _watcher_alive || fail "the watcher ended while waiting for $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what after $IDLE_TEST_TIMEOUT s"
        sleep 0.1
    done
}

_said_at_least() { # count, line
    [ "$(said "$2")" -ge "$1" ]
}

await_line() { # line, [count]
    _await "\"$1\" from the watcher" _said_at_least "${2:-1}" "$1"
}

# Whether a process holds the saver's lock file flocked exclusively, as the kernel's list of
# locks tells: taking a lock on the file to see, even a shared one for an instant, could make a
# saver starting at that instant fail to take its own.
saver_running() {
    local lock=$XDG_RUNTIME_DIR/vantrel-window-Vantrel3Saver.lock file
    file=$(stat -c '%Hd %Ld %i' "$lock" 2>/dev/null) || return 1
    awk -v file="$file" '
        BEGIN { split(file, f, " "); wanted = sprintf("%02x:%02x:%d", f[1], f[2], f[3]) }
        $2 == "FLOCK" && $4 == "WRITE" && $6 == wanted { held = 1 }
        END { exit !held }' /proc/locks
}

_saver_up() { # count
    _said_at_least "$1" "$SAVER_STARTED" && saver_running
}

await_saver() { # count
    local deadline=$((SECONDS + IDLE_TEST_TIMEOUT)) children
    until _saver_up "$1"; do
        _watcher_alive || fail "the watcher ended while waiting for saver number $1"
        if [ "$SECONDS" -ge "$deadline" ]; then
            [ "$(said "$SAVER_STARTED")" -ge "$1" ] ||
                fail "the watcher did not start saver number $1 within $IDLE_TEST_TIMEOUT s"
            children=$(pgrep -P "$watcher" -x vantrel3 | tr '\n' ' ' || true)
            [ -n "$children" ] || fail "the watcher started saver number $1, and it ended"
            fail "saver number $1 (process $children) took no lock within $IDLE_TEST_TIMEOUT s"
        fi
        sleep 0.1
    done
    SAVER_PID=$(pgrep -P "$watcher" -x vantrel3 || true)
    [ -n "$SAVER_PID" ] || fail "the saver that runs is not the watcher's"
    [ "$(said "$SAVER_STARTED")" -eq "$1" ] || fail "the watcher started more than $1 savers"
}

# The saver lets a few inputs pass before it ends (it ends on the fourth), so four keys in a
# row, and again until it has ended.
end_saver() {
    local deadline=$((SECONDS + IDLE_TEST_TIMEOUT)) wait_end
    while saver_running; do
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "the saver still runs after $IDLE_TEST_TIMEOUT s of keys"
        press_key Escape Escape Escape Escape || fail "the keys were not pressed"
        # shellcheck disable=SC2034 # for the test scripts
        LAST_KEY=$EPOCHREALTIME
        wait_end=$((SECONDS + 3))
        while saver_running && [ "$SECONDS" -lt "$wait_end" ]; do sleep 0.1; done
    done
    # The lock goes with the process.
    local gone=$((SECONDS + 10))
    while _compositor_running "$SAVER_PID"; do
        [ "$SECONDS" -lt "$gone" ] || fail "the saver let go of its lock but still runs"
        sleep 0.1
    done
    _watcher_alive || fail "the watcher ended with the saver"
}

stays_away() { # seconds
    local before
    before=$(said "$SAVER_STARTED")
    sleep "$1"
    _watcher_alive || fail "the watcher ended"
    [ "$(said "$SAVER_STARTED")" -eq "$before" ] || fail "the watcher started the saver within $1 s"
    ! saver_running || fail "a saver runs"
}

# The share of a picture's pixels, or of its bottom rows, that have a channel above a level.
_share_above() { # file, percent, [rows at the bottom]
    local crop=()
    [ -z "${3:-}" ] || crop=(-gravity south -crop "x$3+0+0" +repage)
    convert "$1" "${crop[@]}" -separate -evaluate-sequence max -threshold "$2%" \
        -format '%[fx:mean]\n' info:
}

# Measures a screenshot into COVER, and tells whether it shows the saver.
_measure_cover() { # screenshot, background, [band]
    local shot=$1 pixels differing black band_black band_light
    pixels=$(identify -format '%[fx:w*h]' "$shot") || return 1
    # compare counts the pixels that differ, and says so with status 1.
    differing=$(compare -metric AE -fuzz 4% "$shot" "$2" null: 2>&1) || [ $? = 1 ] || return 1
    black=$(_share_above "$shot" 4) || return 1
    band_black=$(_share_above "$shot" 4 24) || return 1
    band_light=$(_share_above "$shot" 50 24) || return 1
    COVER=$(awk -v p="$pixels" -v d="$differing" -v b="$black" -v bb="$band_black" \
        -v bl="$band_light" 'BEGIN {
            printf "%.1f%% unlike the empty output, %.1f%% black; bottom rows: %.1f%% black, " \
                "%.1f%% light", 100 * d / p, 100 * (1 - b), 100 * (1 - bb), 100 * bl }')
    # A picture covers most of the output, black the rest, and nothing of the output is seen;
    # the band is mostly black with light letters.
    awk -v p="$pixels" -v d="$differing" -v b="$black" -v bb="$band_black" -v bl="$band_light" \
        -v band="${3:-}" 'BEGIN {
            ok = d / p >= 0.97 && 1 - b >= 0.05 && 1 - b <= 0.6
            if (band != "") ok = ok && 1 - bb >= 0.6 && bl >= 0.003
            exit !ok }'
}

await_covered() { # output, background screenshot, [band]
    local shot=$scratch/saver-$1.png deadline=$((SECONDS + IDLE_TEST_TIMEOUT))
    COVER="no screenshot"
    until screenshot "$1" "$shot" && _measure_cover "$shot" "$2" "${3:-}"; do
        _compositor_running "$SAVER_PID" || fail "the saver ended; $1 showed: $COVER"
        [ "$SECONDS" -lt "$deadline" ] ||
            fail "after $IDLE_TEST_TIMEOUT s the saver does not cover $1: $COVER"
        sleep 0.5
    done
}

expect_menu_app_id() { # pid, what
    local ids id deadline=$((SECONDS + IDLE_TEST_TIMEOUT))
    # A process may hold its lock, or run, a moment before its windows are up.
    until ids=$(app_ids "$1" | sort -u) && [ -n "$ids" ]; do
        kill -0 "$1" 2>/dev/null || fail "$2 ended"
        [ "$SECONDS" -lt "$deadline" ] || fail "$2 has no window in $COMPOSITOR"
        sleep 0.2
    done
    for id in $ids; do
        [ -f "$here/../../src/launcher/$id.desktop" ] ||
            fail "$2 has the app id \"$id\", and no desktop file of the menus has that name"
    done
    echo "  $2: app id $ids"
}

expect_first_saver() { # since
    step "the watcher starts the saver after $IDLE_SECONDS s with no input"
    await_saver 1
    at_least "$IDLE_SECONDS" "$1" ||
        fail "the saver came $(seconds_since "$1") s after the watcher started"
}

expect_saver_again() {
    local next=$(($(said "$SAVER_STARTED") + 1))
    step "keys end the saver, and it lets go of its lock"
    end_saver
    step "the watcher starts it again after $IDLE_SECONDS s with no input"
    await_saver "$next"
    at_least "$IDLE_SECONDS" "$LAST_KEY" ||
        fail "the saver came back $(seconds_since "$LAST_KEY") s after the last key"
    echo "  it came back $(seconds_since "$LAST_KEY") s after the last key"
}
