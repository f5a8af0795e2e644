#!/usr/bin/env bash
# Memory running short as the quit begins: malloc fails from the Nth
# allocation after Ctrl+Q on, once or for good (failing_malloc, preloaded).
# Whatever fails, the run ends unhindered by the C++ library's terminate,
# no file is torn, and a file left as it was is told on the standard error.
#   short_memory_quit.sh path/to/q7n-classic path/to/failing_malloc.so [N...]
# Exit 77 (skipped) only when xvfb-run is missing.
set -euo pipefail

app=$(readlink -f "$1")
shim=$(readlink -f "$2")
points=("${@:3}")
[ ${#points[@]} -gt 0 ] || points=(1 30 250)

. "$(dirname "$0")/under_xvfb.sh"

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

# Runs the application on the folders below "$1" with malloc failing from
# allocation "$2" in mode "$3", types 7 ENTER, then Ctrl+Q. A box of a
# failed save is left to a SIGTERM, as no one answers it here.
run() {
    local home=$1 n=$2 mode=$3
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        LD_PRELOAD="$shim" FAILING_MALLOC_AT="$n" FAILING_MALLOC_MODE="$mode" \
        "$app" </dev/null >"$root/app.log" 2>&1 &
    app_pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Orvane-Q7N Classic$' |
        head -1) || fail "no window appeared"
    xdotool windowfocus --sync "$window"
    xdotool type --delay 40 "7"
    xdotool key Return
    sleep 0.2
    xdotool key --clearmodifiers ctrl+q
    local tries
    for tries in $(seq 1 80); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM "$app_pid" 2>/dev/null || true
    for tries in $(seq 1 450); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "N=$n $mode: the application did not end"
    code=0
    wait "$app_pid" || code=$?
    app_pid=
}

# What became of the file "$2" of folder "$1": old (as the fixture left
# it), new (holding "$3"), or torn.
state() {
    if cmp -s "$1/$2" "$root/old/$2"; then
        echo old
    elif grep -qF "$3" "$1/$2"; then
        echo new
    else
        echo torn
    fi
}

# The old files: a run that typed 5 ENTER and quit, printing on the tape.
mkdir -p "$root/old"
make_xdg_folders "$root/fixture"
folder="$root/fixture/data/OrvaneSoftware/Orvane-Q7N Classic"
mkdir -p "$folder"
echo '{"TRACE":true,"WTape":true}' >"$folder/Settings.txt"
XDG_DATA_HOME="$root/fixture/data" XDG_CONFIG_HOME="$root/fixture/config" \
    XDG_RUNTIME_DIR="$root/fixture/runtime" start_app
xdotool type --delay 40 "5"
xdotool key Return
sleep 0.2
quit "the fixture's run"
cp "$folder/Settings.txt" "$folder/Memory.txt" "$folder/PaperData.txt" "$root/old/"

for n in "${points[@]}"; do
    for mode in once always; do
        home="$root/$n.$mode"
        make_xdg_folders "$home"
        data="$home/data/OrvaneSoftware/Orvane-Q7N Classic"
        mkdir -p "$data"
        cp "$root/old/"* "$data/"
        run "$home" "$n" "$mode"
        memory=$(state "$data" Memory.txt '"Stk-X":7.0')
        tape=$(state "$data" PaperData.txt '7.00')
        echo "N=$n $mode: Memory.txt $memory, tape $tape, exit code $code"
        grep -q "failing-malloc: failed" "$root/app.log" || fail "N=$n $mode: no allocation failed"
        grep -q "terminate called" "$root/app.log" && fail "N=$n $mode: ended by the C++ library's terminate"
        [ "$memory" != torn ] && [ "$tape" != torn ] || fail "N=$n $mode: a file was torn"
        # A library's own crash (its logging recursing on a thread of its
        # own until the stack runs out, as glib's does) may end the run
        # before anything of ours can speak: only an end of the
        # application's own must tell.
        if { [ "$memory" = old ] || [ "$tape" = old ]; } && [ "$code" -lt 128 ]; then
            grep -qE '^Orvane-Q7N Classic: |GLib-ERROR' "$root/app.log" ||
                fail "N=$n $mode: a file was left as it was, and nothing said so"
        fi
    done
done
echo "passed"
