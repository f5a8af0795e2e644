#!/usr/bin/env bash
# The instructions a typed key costs the calculator's window, with and
# without a screen reader: runs the application under callgrind in a private
# X server and D-Bus session, types "1 2 ENTER 3 +" four times (20 keys, each
# changing the display) and prints the instructions per key. It counts the
# whole window from the first key to a moment after the last: the key's
# press and release, what the panel tells a reader, and every question the
# reader asks meanwhile with its answer (the guard's checks and the bridge's
# work), with the event loop around them.
#
#   scripts/reader_key_cost.sh [application] [display number] [reader: 0|1]
#
# With reader 1, Orca runs (speech to speech-dispatcher's dummy module) and
# the application's accessibility is on, so every event goes over D-Bus.
# Use a release build. Run by hand; exits 77 when a tool is missing.
set -u

here=$(cd "$(dirname "$0")" && pwd)
app=$(realpath "${1:-$here/../build/release/q7n-classic}")
display=${2:-99}
reader=${3:-1}
keys="1 2 Return 3 plus"
rounds=4
# shellcheck source-path=SCRIPTDIR source=reader_session.sh
. "$here/reader_session.sh"

for tool in valgrind callgrind_control Xvfb openbox xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
if [ "$reader" = 1 ]; then
    command -v orca >/dev/null || { echo "orca is not installed: skipped"; exit 77; }
fi

if [ "${Q7N_COST_INNER:-}" != 1 ]; then
    root=$(mktemp -d)
    start_x "$display" /dev/null
    DISPLAY=":$display" Q7N_COST_INNER=1 Q7N_COST_ROOT="$root" \
        dbus-run-session -- bash "$0" "$app" "$display" "$reader" 2>/dev/null
    end_x "$root"
    # The part dumped once the keys are typed.
    profile=$(ls "$root"/callgrind.out.*1 2>/dev/null | head -1)
    if [ -n "$profile" ] && [ -s "$profile" ]; then
        total=$(awk '/^(totals|summary):/ { print $2; exit }' "$profile")
        count=$((rounds * $(wc -w <<<"$keys")))
        echo "reader $reader: $total instructions for $count keys, $((total / count)) per key"
    else
        echo "FAIL: no profile" >&2
        rm -rf "$root"
        exit 1
    fi
    rm -rf "$root"
    exit 0
fi

root=$Q7N_COST_ROOT
export DISPLAY=":$display"
private_home "$root"
start_openbox /dev/null
if [ "$reader" = 1 ]; then
    start_orca /dev/null /dev/null
    pids+=("$orca_pid")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi
valgrind --tool=callgrind --callgrind-out-file="$root/callgrind.out" --instr-atstart=no \
    "$app" >"$root/app.log" 2>&1 &
app_pid=$!
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name "Q7N" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
done
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep 5
callgrind_control --instr=on "$app_pid" >/dev/null
for _ in $(seq 1 "$rounds"); do
    for key in $keys; do
        xdotool key --clearmodifiers "$key"
        sleep 1.5
    done
done
sleep 3
callgrind_control --dump "$app_pid" >/dev/null
callgrind_control --instr=off "$app_pid" >/dev/null
xdotool key ctrl+q
for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$app_pid" 2>/dev/null
kill "${pids[@]}" 2>/dev/null
sleep 1
for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
