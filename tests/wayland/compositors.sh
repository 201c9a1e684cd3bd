# shellcheck shell=bash
# Headless Wayland compositors for tests: sway, mutter and KWin, each started in a scratch folder
# of its own with a session bus of its own, so that a test can run the saver in a real Wayland
# session on a machine with no screen and no GPU, as root or as any other user.
#
# Sourced by test scripts, which end what it started themselves:
#     source tests/wayland/compositors.sh
#     trap stop_compositor EXIT
#     start_sway 2                  # or start_mutter 2, start_mutter_nested 2, start_kwin 2
#     vantrel3 /s &                 # clients find the compositor through the exported variables
#     screenshot "$(outputs | head -n 1)" shot.png
#     press_key Escape
#
# Every start function takes the number of outputs and their size (1280x720 unless given), lays
# the outputs out left to right, waits until a client can connect (at most COMPOSITOR_TIMEOUT
# seconds, 10 unless set) and returns non-zero with the reason and the end of the compositor's
# log on stderr if it cannot. It then exports what clients need: WAYLAND_DISPLAY (the socket's
# absolute path), XDG_RUNTIME_DIR (a folder for the clients, not the compositor's),
# DBUS_SESSION_BUS_ADDRESS (the compositor's bus), DISPLAY and XAUTHORITY for its Xwayland, and
# SWAYSOCK for sway. COMPOSITOR names the one running and COMPOSITOR_LOG is its log.
# COMPOSITOR_XWAYLAND=0 starts it without Xwayland, for tests that need none: they start sooner,
# and DISPLAY and XAUTHORITY stay unset. One compositor at a time.
#
#   start_sway COUNT [WxH]          sway: wlroots' headless backend, drawn by pixman. sway refuses
#                                   to run as root, so under root it runs as nobody, and its
#                                   clients, root's, connect through the socket's path; its
#                                   scratch folder is then in /tmp where nobody cannot reach
#                                   TMPDIR.
#   start_mutter COUNT [WxH]        mutter's headless backend. It takes no screenshots: only
#                                   gnome-shell offers them.
#   start_mutter_nested COUNT [WxH] mutter in a window of an Xvfb server of its own: screenshots
#                                   are pictures of that server's screen.
#   start_kwin COUNT [WxH]          KWin's virtual backend, letting any client use its fake input
#                                   and screenshot interfaces.
#   start_powerdevil                Plasma's power management in KWin's session (powerdevil,
#                                   qtwayland5), for org.freedesktop.PowerManagement.Inhibit and
#                                   org.kde.Solid.PowerManagement.PolicyAgent
#   hold_idle_inhibitor             a client that holds an idle inhibitor
#                                   (zwp_idle_inhibit_manager_v1), as a video player does;
#                                   returns once the compositor has it
#   hold_plasma_inhibition          an inhibition of the screen's settings from Plasma's power
#                                   management (start_powerdevil first), as a video player in
#                                   Plasma holds it; returns once it is in force, which
#                                   powerdevil puts off for 5 s
#   release_inhibitor               ends the one inhibitor or inhibition held (ReleaseInhibition
#                                   for powerdevil's); stop_compositor ends it too
#   outputs                         the outputs' names, left to right
#   output_geometry NAME            an output's place in the layout: WxH+X+Y
#   screenshot OUTPUT FILE          a PNG picture of one output
#   app_ids PID                     the app ids of a process's windows, one a line (sway; KWin
#                                   tells the desktop file it matched them to)
#   press_key KEY...                presses and releases keys one after another, 0.1 s apart,
#                                   named as wtype -k names them (Escape, Return, space, a...),
#                                   on a keyboard that stays in the seat from start to stop
#   stop_compositor                 ends all that a start function started and removes its files
#
# Needs sway and grim (sway), mutter (mutter), xvfb and imagemagick (nested mutter),
# kwin-wayland and imagemagick (KWin), powerdevil, qtwayland5 and libglib2.0-bin (gdbus) for
# powerdevil, and for all: wayland-utils (wayland-info), dbus, python3-gi (compositor-tools.py)
# and util-linux (setpriv); with Xwayland also x11-utils (xdpyinfo) and x11-xserver-utils
# (xhost).

COMPOSITOR_TIMEOUT=${COMPOSITOR_TIMEOUT:-10}
COMPOSITOR_XWAYLAND=${COMPOSITOR_XWAYLAND:-1}
COMPOSITOR=
COMPOSITOR_LOG=
_compositor_dir=
_compositor_pids=() # ended last to first: clients, the compositor, the servers it runs on
_compositor_pid=    # the compositor's
_compositor_host_display=
_compositor_inhibitor= # the process that holds an inhibitor
_compositor_as=() # runs the compositor as another user
_compositor_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/compositor-tools.py

# Makes the scratch folder, and starts the session bus that every compositor starts with.
_compositor_begin() { # name, [the folder to make the scratch folder in]
    if [ -n "$COMPOSITOR" ]; then
        echo "compositors: $COMPOSITOR is still running; stop_compositor first" >&2
        return 1
    fi
    COMPOSITOR=$1
    _compositor_dir=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/vantrel-$1.XXXXXX") || return 1
    COMPOSITOR_LOG=$_compositor_dir/$1.log
    : >"$COMPOSITOR_LOG"
    # The compositor's own home: what it writes (monitor layouts, settings, caches) stays here.
    mkdir -p "$_compositor_dir/home/.config" "$_compositor_dir/home/.local/share" \
        "$_compositor_dir/home/.cache"
    mkdir -m 700 "$_compositor_dir/runtime" "$_compositor_dir/compositor-runtime"
    # The bus's socket lives in the scratch folder, so nothing is left of it.
    local fd bus_pid=''
    exec {fd}< <(dbus-daemon --session --fork --nosyslog \
        --address="unix:path=$_compositor_dir/bus" --print-address=1 --print-pid=1 2>&1)
    read -r -t "$COMPOSITOR_TIMEOUT" -u "$fd" DBUS_SESSION_BUS_ADDRESS || true
    read -r -t "$COMPOSITOR_TIMEOUT" -u "$fd" bus_pid || true
    exec {fd}<&-
    if [[ ! $bus_pid =~ ^[0-9]+$ ]]; then
        echo "compositors: the session bus did not start: $DBUS_SESSION_BUS_ADDRESS" >&2
        return 1
    fi
    _compositor_pids+=("$bus_pid")
    export DBUS_SESSION_BUS_ADDRESS
}

# Runs a compositor in its runtime folder with nothing of the caller's session: neither a
# WAYLAND_DISPLAY, a DISPLAY nor a QT_QPA_PLATFORM of the test's reaches it. Run in the
# background, the process it becomes is the one $! names.
_compositor_exec() { # runtime folder, NAME=VALUE..., --, command...
    local runtime=$1 home=$_compositor_dir/home vars=()
    shift
    while [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    shift
    cd "$runtime" || exit 1
    exec "${_compositor_as[@]}" env -i PATH="$PATH" HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$runtime" \
        DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" LANG=C.UTF-8 "${vars[@]}" "$@"
}

# Waits until a command succeeds, as long as the compositor runs and at most COMPOSITOR_TIMEOUT
# seconds. A command that talks to the compositor is bounded by timeout itself.
_compositor_wait() { # what is awaited, command...
    local what=$1 deadline=$((SECONDS + COMPOSITOR_TIMEOUT))
    shift
    while ! "$@" >/dev/null 2>&1; do
        if ! _compositor_running "$_compositor_pid"; then
            _compositor_fail "$COMPOSITOR ended while waiting for $what"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            _compositor_fail "$COMPOSITOR: no $what after $COMPOSITOR_TIMEOUT s"
            return 1
        fi
        sleep 0.1
    done
}

# A process that has ended may stay a zombie for a while, until whoever adopted it reaps it.
_compositor_running() { # pid
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

_compositor_fail() { # message
    {
        echo "compositors: $1"
        if [ -s "$COMPOSITOR_LOG" ]; then
            echo "--- the end of $COMPOSITOR_LOG:"
            tail -n 30 "$COMPOSITOR_LOG"
        fi
    } >&2
}

_compositor_size() { # WxH, or nothing for the default
    local size=${1:-1280x720}
    if [[ ! $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]]; then
        echo "compositors: an output's size is WxH, not $size" >&2
        return 1
    fi
    echo "$size"
}

# Clients can connect, and the compositor has announced all of its outputs.
_compositor_has_outputs() { # count
    [ "$(outputs | wc -l)" -eq "$1" ]
}

_compositor_socket() { # folder: the path of the Wayland socket in it
    local socket
    for socket in "$1"/wayland-*; do
        if [ -S "$socket" ]; then
            echo "$socket"
            return 0
        fi
    done
    return 1
}

# Adds a keyboard to the compositor's seat for press_key, kept by compositor-tools.py until the
# compositor ends: the seats of headless compositors have none, and one that comes and goes with
# each key has clients see it appear with a key already pressed, or lose its first keys.
_compositor_keyboard() { # sway, kwin or mutter
    local folder=$_compositor_dir/keyboard
    mkdir "$folder" && mkfifo "$folder/keys" "$folder/done" || return 1
    /usr/bin/python3 "$_compositor_tools" keyboard "$1" "$folder" >>"$COMPOSITOR_LOG" 2>&1 &
    local pid=$!
    _compositor_pids+=("$pid")
    local deadline=$((SECONDS + COMPOSITOR_TIMEOUT))
    until [ -e "$folder/ready" ]; do
        if ! _compositor_running "$pid" || [ "$SECONDS" -ge "$deadline" ]; then
            _compositor_fail "no keyboard in $COMPOSITOR"
            return 1
        fi
        sleep 0.05
    done
}

# Exports DISPLAY (and XAUTHORITY) once the compositor's Xwayland answers on it; leaves them
# unset, with a word on stderr, if it never does.
_compositor_x11() { # display, [authority file]
    export DISPLAY=$1
    if [ -n "${2:-}" ]; then export XAUTHORITY=$2; else unset XAUTHORITY; fi
    if ! _compositor_wait "answer from Xwayland on $DISPLAY" timeout 2 xdpyinfo; then
        echo "compositors: going on without X11" >&2
        unset DISPLAY XAUTHORITY
    fi
}

start_sway() { # count [WxH]
    local count=${1:-1} size
    size=$(_compositor_size "${2:-}") || return 1
    local parent=${TMPDIR:-/tmp} uid gid as_nobody=()
    if [ "$(id -u)" = 0 ]; then
        # nobody, or its number where there is no such account.
        uid=$(id -u nobody 2>/dev/null || echo 65534)
        gid=$(id -g nobody 2>/dev/null || echo 65534)
        as_nobody=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
        # A test's own temporary folder is root's alone: then sway's goes to /tmp.
        "${as_nobody[@]}" test -x "$parent" 2>/dev/null || parent=/tmp
    fi
    _compositor_begin sway "$parent" || return 1
    local dir=$_compositor_dir i
    local runtime=$dir/compositor-runtime config=$dir/sway.config
    {
        echo "# No bar and no wallpaper: an output shows its windows on sway's grey."
        for ((i = 1; i <= count; i++)); do
            echo "output HEADLESS-$i mode $size position $(((i - 1) * ${size%x*})) 0"
        done
        if [ "$COMPOSITOR_XWAYLAND" = 0 ]; then
            echo "xwayland disable"
        else
            echo "xwayland enable"
        fi
    } >"$config"
    chmod 644 "$config"

    if [ "$(id -u)" = 0 ]; then
        chown "$uid:$gid" "$runtime"
        chmod 711 "$dir" # nobody reaches its runtime folder and the config, and lists nothing
    fi
    _compositor_as=("${as_nobody[@]}")
    # Without scan-out: sway hands a fullscreen window's buffer to a headless output as it is,
    # and screencopy (grim) then copies the last frame that sway composed itself, from before
    # the window came.
    _compositor_exec "$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 -- sway -D noscanout -c "$config" >>"$COMPOSITOR_LOG" 2>&1 &
    _compositor_pid=$!
    _compositor_pids+=("$_compositor_pid")
    _compositor_as=()

    # sway names its socket wayland-1 or another free one.
    _compositor_wait "Wayland socket" _compositor_socket "$runtime" || return 1
    WAYLAND_DISPLAY=$(_compositor_socket "$runtime")
    _compositor_wait "IPC socket" compgen -G "$runtime/sway-ipc.*.sock" || return 1
    SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
    export WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR=$dir/runtime
    _compositor_wait "answer to swaymsg" timeout 2 swaymsg -t get_version || return 1
    # sway starts with one output; the others are made here, and take their place from the config.
    for ((i = 2; i <= count; i++)); do
        if ! timeout 2 swaymsg -q create_output; then
            _compositor_fail "swaymsg create_output failed"
            return 1
        fi
    done
    _compositor_wait "$count outputs" _compositor_has_outputs "$count" || return 1
    _compositor_keyboard sway || return 1
    [ "$COMPOSITOR_XWAYLAND" != 0 ] || return 0

    # Xwayland starts with its first client, and lets in only its own user, sway's: when that is
    # nobody, root is let in by name. sway's children know the display's name; sway parses what
    # it runs, so they run a script.
    local script=$runtime/report-display.sh
    {
        if [ "$(id -u)" = 0 ]; then echo "xhost +si:localuser:root >/dev/null 2>&1"; fi
        # shellcheck disable=SC2016 # expanded by sway's shell
        printf 'printf "%%s\\n" "$DISPLAY" >%q.new && mv %q.new %q\n' "$runtime/display" \
            "$runtime/display" "$runtime/display"
    } >"$script"
    chmod 644 "$script"
    timeout 2 swaymsg -q exec "sh $(printf %q "$script")" || true
    if _compositor_wait "display name from Xwayland" test -s "$runtime/display"; then
        _compositor_x11 "$(cat "$runtime/display")"
    fi
    return 0
}

start_mutter() { # count [WxH]
    local count=${1:-1} size
    size=$(_compositor_size "${2:-}") || return 1
    _compositor_begin mutter || return 1
    local runtime=$_compositor_dir/compositor-runtime monitors=() i
    for ((i = 1; i <= count; i++)); do monitors+=(--virtual-monitor "$size"); done
    [ "$COMPOSITOR_XWAYLAND" != 0 ] || monitors+=(--no-x11)
    _compositor_exec "$runtime" -- mutter --wayland --headless "${monitors[@]}" \
        --wayland-display=wayland-0 >>"$COMPOSITOR_LOG" 2>&1 &
    _compositor_pid=$!
    _compositor_pids+=("$_compositor_pid")
    _compositor_ready_mutter "$count" "$runtime"
}

start_mutter_nested() { # count [WxH]
    local count=${1:-1} size
    size=$(_compositor_size "${2:-}") || return 1
    _compositor_begin mutter-nested || return 1
    local dir=$_compositor_dir runtime=$_compositor_dir/compositor-runtime
    # Xvfb picks a free display itself and writes its number once it is ready.
    Xvfb -displayfd 3 -screen 0 "$((${size%x*} * count))x${size#*x}x24" -noreset -nolisten tcp \
        3>"$dir/host-display" >"$dir/xvfb.log" 2>&1 &
    _compositor_pid=$!
    _compositor_pids+=("$_compositor_pid")
    COMPOSITOR_LOG=$dir/xvfb.log _compositor_wait "display from Xvfb" test -s "$dir/host-display" ||
        return 1
    _compositor_host_display=:$(tr -d '[:space:]' <"$dir/host-display")
    local options=()
    [ "$COMPOSITOR_XWAYLAND" != 0 ] || options+=(--no-x11)
    # The nested backend makes its monitors from these, and a window as large as all of them.
    _compositor_exec "$runtime" DISPLAY="$_compositor_host_display" \
        MUTTER_DEBUG_NUM_DUMMY_MONITORS="$count" MUTTER_DEBUG_DUMMY_MODE_SPECS="$size" -- \
        mutter --wayland --nested --wayland-display=wayland-0 "${options[@]}" \
        >>"$COMPOSITOR_LOG" 2>&1 &
    _compositor_pid=$!
    _compositor_pids+=("$_compositor_pid")
    _compositor_ready_mutter "$count" "$runtime"
}

# mutter, unlike KWin, ends when a command it was given to run ends, so the display of its
# Xwayland comes from its log, and the authority file from its runtime folder.
_compositor_ready_mutter() { # count, runtime folder
    export WAYLAND_DISPLAY=$2/wayland-0 XDG_RUNTIME_DIR=$_compositor_dir/runtime
    _compositor_wait "Wayland socket" test -S "$WAYLAND_DISPLAY" || return 1
    _compositor_wait "$1 outputs" _compositor_has_outputs "$1" || return 1
    _compositor_keyboard mutter || return 1
    [ "$COMPOSITOR_XWAYLAND" != 0 ] || return 0
    local display
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$COMPOSITOR_LOG")
    if [ -z "$display" ]; then
        echo "compositors: mutter started no Xwayland; going on without X11" >&2
        return 0
    fi
    _compositor_wait "Xwayland's authority file" compgen -G "$2/.mutter-Xwaylandauth.*" ||
        return 1
    _compositor_x11 "$display" "$(compgen -G "$2/.mutter-Xwaylandauth.*")"
}

start_kwin() { # count [WxH]
    local count=${1:-1} size
    size=$(_compositor_size "${2:-}") || return 1
    _compositor_begin kwin || return 1
    local dir=$_compositor_dir runtime=$_compositor_dir/compositor-runtime
    # Debian's kwin_wayland carries a file capability (cap_sys_resource=ep), and a container that
    # does not grant it refuses to run it; a copy carries none and behaves the same.
    cp "$(command -v kwin_wayland)" "$dir/kwin_wayland" || return 1
    local x11=()
    if [ "$COMPOSITOR_XWAYLAND" != 0 ]; then
        # KWin starts each argument after its options as a program once Xwayland is up: this
        # one tells the DISPLAY and XAUTHORITY that KWin gives its children.
        local script=$runtime/report-display
        {
            echo '#!/bin/sh'
            # shellcheck disable=SC2016 # expanded by the script
            printf 'printf "%%s\\n%%s\\n" "$DISPLAY" "$XAUTHORITY" >%q.new && mv %q.new %q\n' \
                "$runtime/display" "$runtime/display" "$runtime/display"
        } >"$script"
        chmod 755 "$script"
        x11=(--xwayland -- "$script")
    fi
    # Without the permission checks, any client may use the fake input and screenshot
    # interfaces, not only those whose desktop file lists them.
    _compositor_exec "$runtime" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 -- "$dir/kwin_wayland" --virtual \
        --output-count "$count" --width "${size%x*}" --height "${size#*x}" --socket wayland-0 \
        --no-lockscreen --no-global-shortcuts --no-kactivities "${x11[@]}" \
        >>"$COMPOSITOR_LOG" 2>&1 &
    _compositor_pid=$!
    _compositor_pids+=("$_compositor_pid")
    export WAYLAND_DISPLAY=$runtime/wayland-0 XDG_RUNTIME_DIR=$dir/runtime
    _compositor_wait "Wayland socket" test -S "$WAYLAND_DISPLAY" || return 1
    _compositor_wait "$count outputs" _compositor_has_outputs "$count" || return 1
    _compositor_keyboard kwin || return 1
    [ "$COMPOSITOR_XWAYLAND" != 0 ] || return 0
    _compositor_wait "display name from Xwayland" test -s "$runtime/display" || return 1
    local display xauthority
    { read -r display || true; read -r xauthority || true; } <"$runtime/display"
    _compositor_x11 "$display" "$xauthority"
}

# Plasma's power management, on KWin's bus: org.freedesktop.PowerManagement(.Inhibit) and
# org.kde.Solid.PowerManagement. It watches idleness through KWin's idle protocol, being a Qt 5
# program on Wayland (qtwayland5). Ended by stop_compositor.
start_powerdevil() {
    local program=/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
    if [ "$COMPOSITOR" != kwin ]; then
        echo "compositors: powerdevil runs in KWin's session only" >&2
        return 1
    fi
    if [ ! -x "$program" ]; then
        echo "compositors: powerdevil is not installed ($program)" >&2
        return 1
    fi
    local home=$_compositor_dir/home
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=wayland "$program" \
        >>"$_compositor_dir/powerdevil.log" 2>&1 &
    local pid=$!
    _compositor_pids+=("$pid")
    local deadline=$((SECONDS + COMPOSITOR_TIMEOUT))
    until timeout 2 gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetNameOwner \
        org.freedesktop.PowerManagement.Inhibit >/dev/null 2>&1; do
        if ! _compositor_running "$pid" || [ "$SECONDS" -ge "$deadline" ]; then
            COMPOSITOR_LOG=$_compositor_dir/powerdevil.log \
                _compositor_fail "powerdevil did not start"
            return 1
        fi
        sleep 0.1
    done
}

hold_idle_inhibitor() {
    _compositor_hold idle-inhibitor "idle inhibitor"
}

hold_plasma_inhibition() {
    _compositor_hold plasma-inhibition "inhibition from powerdevil"
}

_compositor_hold() { # compositor-tools.py's command, what is held
    if [ -z "$COMPOSITOR" ] || [ -n "$_compositor_inhibitor" ]; then
        echo "compositors: no compositor runs, or an inhibitor is held already" >&2
        return 1
    fi
    local ready=$_compositor_dir/inhibitor-ready
    rm -f "$ready"
    /usr/bin/python3 "$_compositor_tools" "$1" "$ready" >>"$COMPOSITOR_LOG" 2>&1 &
    _compositor_inhibitor=$!
    local deadline=$((SECONDS + COMPOSITOR_TIMEOUT))
    until [ -e "$ready" ]; do
        if ! _compositor_running "$_compositor_inhibitor" || [ "$SECONDS" -ge "$deadline" ]; then
            _compositor_fail "no $2"
            release_inhibitor
            return 1
        fi
        sleep 0.05
    done
}

release_inhibitor() {
    [ -n "$_compositor_inhibitor" ] || return 0
    kill "$_compositor_inhibitor" 2>/dev/null || true
    wait "$_compositor_inhibitor" 2>/dev/null || true
    _compositor_inhibitor=
}

# The outputs' names and places as xdg-output tells them, one "name x y width height" a line.
_compositor_xdg_outputs() {
    timeout 2 wayland-info 2>/dev/null | awk '
        /^\t*xdg_output_v1$/ { name = "" }
        /^\t*name: /        { name = $2; gsub(/\047/, "", name) }
        /logical_x:/        { x = $2 + 0; y = $4 + 0 }
        /logical_width:/    { if (name != "") print name, x, y, $2 + 0, $4 + 0 }
    ' | sort -k2,2n -k3,3n
}

app_ids() { # pid
    case "$COMPOSITOR" in
    sway)
        timeout 2 swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]) and node.get("app_id") is not None:
        print(node["app_id"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
        ;;
    kwin) _compositor_kwin_app_ids "$1" ;;
    *)
        echo "compositors: app ids are read from sway and KWin only" >&2
        return 1
        ;;
    esac
}

# KWin tells its windows to a script of its own, which prints into KWin's log.
_compositor_kwin_app_ids() { # pid
    local tag=app-ids-$RANDOM$RANDOM
    local script=$_compositor_dir/$tag.js
    printf 'workspace.clientList().forEach(function (c) {\n    if (c.pid == %d) print("%s", c.desktopFileName);\n});\n' \
        "$1" "$tag" >"$script"
    local kwin=(timeout 2 gdbus call --session --dest org.kde.KWin --object-path /Scripting)
    "${kwin[@]}" --method org.kde.kwin.Scripting.loadScript "$script" "$tag" >/dev/null &&
        "${kwin[@]}" --method org.kde.kwin.Scripting.start >/dev/null || return 1
    "${kwin[@]}" --method org.kde.kwin.Scripting.unloadScript "$tag" >/dev/null || true
    sed -n "s/^js: $tag //p" "$COMPOSITOR_LOG"
}

outputs() {
    _compositor_xdg_outputs | cut -d' ' -f1
}

output_geometry() { # name
    _compositor_xdg_outputs | awk -v name="$1" '
        $1 == name { print $4 "x" $5 "+" $2 "+" $3; found = 1 }
        END { exit !found }'
}

screenshot() { # output, file
    case "$COMPOSITOR" in
    sway) grim -o "$1" "$2" ;;
    kwin) /usr/bin/python3 "$_compositor_tools" kwin-screenshot "$1" "$2" ;;
    mutter-nested)
        local geometry
        geometry=$(output_geometry "$1") || {
            echo "compositors: there is no output $1" >&2
            return 1
        }
        # mutter's window fills Xvfb's screen, its outputs placed in it as in the layout.
        DISPLAY=$_compositor_host_display import -window root -crop "$geometry" +repage "$2"
        ;;
    mutter)
        echo "compositors: headless mutter takes no screenshots; start_mutter_nested does" >&2
        return 1
        ;;
    *)
        echo "compositors: no compositor is running" >&2
        return 1
        ;;
    esac
}

press_key() { # key...
    if [ -z "$COMPOSITOR" ]; then
        echo "compositors: no compositor is running" >&2
        return 1
    fi
    local answer
    # shellcheck disable=SC2016 # expanded by that shell
    answer=$(timeout 10 bash -c 'printf "%s\n" "$2" >"$1/keys" && cat "$1/done"' _ \
        "$_compositor_dir/keyboard" "$*") || true
    if [ "$answer" != ok ]; then
        echo "compositors: press_key $*: ${answer:-the keyboard does not answer}" >&2
        return 1
    fi
}

stop_compositor() {
    local i pid deadline
    release_inhibitor
    for ((i = ${#_compositor_pids[@]} - 1; i >= 0; i--)); do
        pid=${_compositor_pids[i]}
        kill "$pid" 2>/dev/null || continue
        # mutter takes a second or two; one that spins since its X server went is not waited for.
        deadline=$((SECONDS + 4))
        while _compositor_running "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    _compositor_pids=()
    if [ -n "$_compositor_dir" ]; then rm -rf "$_compositor_dir"; fi
    _compositor_dir=
    _compositor_host_display=
    COMPOSITOR=
    COMPOSITOR_LOG=
    unset WAYLAND_DISPLAY SWAYSOCK DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
    return 0
}
