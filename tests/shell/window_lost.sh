#!/usr/bin/env bash
# The main window destroyed by another program (its X window gone, not
# closed through the window manager): the application saves the session and
# ends, as when the display goes away, and the next start runs, showing its
# window, instead of being sent to a copy with nothing to show.
#   window_lost.sh path/to/q7n-classic
# Exit 77 (skipped) only when xvfb-run is missing.
set -euo pipefail

app=$(readlink -f "$1")

. "$(dirname "$0")/under_xvfb.sh"

make_xdg_folders "$root"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
memory="$root/data/OrvaneSoftware/Orvane-Q7N Classic/Memory.txt"

# Starts the application and waits until its window has the keyboard.
start() {
    start_app
    sleep 0.5
}

start
xdotool type --delay 60 "5"
xdotool key Return
sleep 0.3
xdotool windowclose "$main_window"
wait_for_end "the application" "destroying its window"
grep -qF '"Stk-X":5.0' "$memory" || fail "the session was not saved: $(cat "$memory" 2>/dev/null)"

start
xdotool type --delay 60 "2*"
quit
grep -qF '"Stk-X":10.0' "$memory" || fail "the next start did not run on the saved state: $(cat "$memory")"
echo "passed"
