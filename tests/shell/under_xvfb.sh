# Sourced first by the shell tests that start the application in a virtual
# X server, as `. "$(dirname "$0")/under_xvfb.sh"`: runs the test again
# inside xvfb-run (exit 77, skipped, when xvfb-run is missing), then gives it
# a scratch folder $root, removed at the exit together with the application
# started last (its process id in $app_pid), and the helpers below.

if [ "${Q7N_UNDER_XVFB:-}" != 1 ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "xvfb-run is not installed: skipped"
        exit 77
    fi
    for tool in xdotool xauth; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
    done
    Q7N_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$0" "$@" </dev/null
fi

root=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; then
        # Ended from outside, it saves first: its folders go once it has.
        for _ in $(seq 1 200); do
            kill -0 "$app_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -rf "$root"
}
trap cleanup EXIT

# Fails the test, with what the application printed ($root/app.log).
fail() {
    echo "FAIL: $*" >&2
    [ -f "$root/app.log" ] && sed 's/^/  app: /' "$root/app.log" >&2
    exit 1
}

# Makes the XDG data, config and runtime folders below the folder given.
make_xdg_folders() {
    mkdir -p "$1/data" "$1/config" "$1/runtime"
    chmod 700 "$1/runtime"
}

# Starts "$app" and waits until its window, $main_window, has the keyboard.
start_app() {
    # shellcheck disable=SC2154 # the test that sources this names the application
    "$app" </dev/null >"$root/app.log" 2>&1 &
    app_pid=$!
    main_window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Orvane-Q7N Classic$' |
        head -1) || fail "no window appeared"
    xdotool windowfocus --sync "$main_window"
}

# Waits for the application started last to end after "$2" was done to
# it: within 20 s and with code 0, or the test fails. "$1" names the
# application in the messages.
wait_for_end() {
    local name=$1 what=$2
    for _ in $(seq 1 200); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "$what did not end $name"
    local code=0
    wait "$app_pid" || code=$?
    app_pid=
    [ "$code" -eq 0 ] || fail "$what: $name ended with code $code"
}

# Quits the application started last as a user does, with Ctrl+Q to the
# window that has the keyboard, and waits for the process to end. An
# argument names the application in the messages.
quit() {
    xdotool key --clearmodifiers ctrl+q
    wait_for_end "${1:-the application}" "Ctrl+Q"
}
