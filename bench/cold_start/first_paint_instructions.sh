#!/bin/bash
# The instructions a start costs the GUI thread up to its first paint on the
# screen, counted by callgrind: a count that stays the same whatever else
# the machine is doing, where a time does not. Each program given is started
# under valgrind --tool=callgrind as a new process with fresh HOME and XDG
# folders; the count of its first thread is taken when the first back buffer
# goes to the window (QBackingStore::flush), and the process is ended.
# Printed: the count of each program in millions, and each against the first.
#
# It needs an X display and starts none itself: run it under Xvfb, e.g.
#   xvfb-run -a -s '-screen 0 2000x1200x24' bench/cold_start/first_paint_instructions.sh \
#       build/release/bench/bare_window build/release/q7n-classic /work/baseline/build/release/q7n-classic
# Each program runs once: the count does not vary from run to run by more
# than a few thousandths.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM..." >&2
    exit 2
fi
first=""
for given in "$@"; do
    program=$(realpath "$given")
    work=$(mktemp -d /tmp/q7n-first-paint-XXXXXX)
    mkdir -p "$work/data" "$work/config" "$work/cache" "$work/runtime"
    chmod 700 "$work/runtime"
    (
        cd "$work" || exit 1
        HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
            XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
            exec valgrind --tool=callgrind --separate-threads=yes --dump-after='QBackingStore::flush*' \
            --callgrind-out-file="$work/callgrind.out" "$program" > "$work/log" 2>&1
    ) &
    pid=$!
    dump=""
    for _ in $(seq 1 3000); do
        dump=$(ls "$work"/callgrind.out.1-01 2> /dev/null)
        [ -n "$dump" ] && break
        if ! kill -0 "$pid" 2> /dev/null; then
            break
        fi
        sleep 0.1
    done
    # The dump is complete once its totals line is written.
    for _ in $(seq 1 100); do
        [ -n "$dump" ] && grep -q '^totals:' "$dump" && break
        sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    if [ -z "$dump" ]; then
        echo "$program: no first paint (see $work/log)" >&2
        exit 1
    fi
    count=$(awk '/^totals:/ { print $2 }' "$dump")
    [ -z "$first" ] && first=$count
    awk -v p="$program" -v c="$count" -v f="$first" \
        'BEGIN { printf "  %-60s %8.1f M instructions  %5.2fx\n", p, c / 1e6, c / f }'
    rm -rf "$work"
done
