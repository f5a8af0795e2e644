#!/bin/bash
# What the Orca screen reader says in the settings window, and how many
# accessibility events opening the window costs. Runs the program under its
# own X display, D-Bus session and accessibility bus, with Orca logging what
# it would speak (no synthesizer), and checks:
#   - focus on "Number Format" reads its choice, "FIX";
#   - Down there is heard as "SCI";
#   - Down on "Effects Volume" (5) is heard as "6";
#   - opening the window sends fewer than 300 events (about 680 before).
# Usage: reader_check.sh <q7n-classic> [display number, default 25]
# Needs Xvfb, openbox, xdotool, orca and dbus-monitor.
set -u
app=$(realpath "$1")
display=":${2:-25}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${READER_CHECK_INSIDE:-}" != 1 ]; then
    if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
        Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
        xvfb=$!
        sleep 1
    fi
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    READER_CHECK_INSIDE=1 timeout -k 5 180 dbus-run-session -- "$0" "$@"
    status=$?
    [ -n "${xvfb:-}" ] && kill "$xvfb"
    exit $status
fi

export DISPLAY="$display"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
bus=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
      sed -n 's/.*string "\(.*\)"/\1/p')

# Orca as shipped, but with its debug file written line by line, its own
# preferences and no speech synthesizer: it logs each "SPEECH OUTPUT".
sed -e "s/debug.debugFile = open(args.debug_file, 'w')/debug.debugFile = open(args.debug_file, 'w', buffering=1)/" \
    -e '0,/^import sys$/s//import sys\nsys.modules["speechd"] = None/' \
    -e "s/setProcessName('orca')/setProcessName('orca-check')/" \
    -e "s/-x orca'/-x orca-check'/" /usr/bin/orca >"$work/orca"
chmod +x "$work/orca"
mkdir "$work/prefs"
AT_SPI_BUS_ADDRESS="$bus" "$work/orca" -u "$work/prefs" -d braille --debug-file "$work/orca.log" >/dev/null 2>&1 &
reader=$!
sleep 4
dbus-monitor --address "$bus" "type='signal'" >"$work/bus.log" 2>&1 &
monitor=$!

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >/dev/null 2>&1 &
program=$!
sleep 3

key() { xdotool key "$1"; sleep "${2:-0.4}"; }
main=$(xdotool search --sync --onlyvisible --name "Q7N" | head -1)
xdotool windowactivate --sync "$main"
sleep 1
start=$(date +%s.%N)
key g 1
key q 2 # g ON opens the settings window
xdotool search --sync --onlyvisible --name "Calculator Settings" >/dev/null
sleep 8
opened=$(date +%s.%N)
key Down 2
for _ in $(seq 8); do key Tab; done # to Effects Volume
sleep 1
key Down 3

kill "$program" "$monitor"
kill "$reader"
sleep 2
kill -9 "$reader" 2>/dev/null
kill "$wm"

said() { grep -o "SPEECH OUTPUT: '[^']*'" "$work/orca.log" | sed "s/SPEECH OUTPUT: //"; }
events=$(awk -v a="$start" -v b="$opened" '
    /^signal time=/ && /interface=org\.a11y\.atspi\.Event/ { split($2, t, "="); if (t[2] >= a && t[2] <= b) n++ }
    END { print n + 0 }' "$work/bus.log")
failed=0
expect() {
    if said | grep -qxF "$1"; then
        echo "heard $1"
    else
        echo "NOT HEARD: $1"
        failed=1
    fi
}
expect "'Number Format combo box.'"
expect "'FIX.'"
expect "'SCI'"
expect "'Effects Volume combo box.'"
expect "'6'"
echo "events while opening: $events"
[ "$events" -lt 300 ] || failed=1
exit $failed
